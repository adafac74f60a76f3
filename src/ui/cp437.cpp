// The CP437 glyph table used to draw the console grid on a terminal. Control
// bytes map to their PC graphic glyphs, so no cell ever reaches the terminal as
// a control character.
#include "ui/cp437.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/control_text.h"

namespace {

// The tables keep the rows of the code page's chart: eight code points, sixteen
// stand-ins a row.
// clang-format off

// Code points of bytes 0-31; byte 0 is a blank cell.
constexpr uint16_t LOW_GLYPHS[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Code point of byte 127.
constexpr char32_t HOUSE_GLYPH = 0x2302;

// Code points of bytes 128-255.
constexpr uint16_t HIGH_GLYPHS[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ASCII stand-ins for bytes 0-31.
constexpr char LOW_ASCII[33] = " @@*****o0o0fmd*><|!PS_|^v><L-^v";

// ASCII stand-ins for bytes 128-175: letters lose their accents.
constexpr char HIGH_ASCII[49] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>";

// clang-format on

}  // namespace

char32_t cp437_to_unicode(unsigned char c)
{
    if (c < 32)
        return LOW_GLYPHS[c];
    if (c < 127)
        return c;
    if (c == 127)
        return HOUSE_GLYPH;
    return HIGH_GLYPHS[c - 128];
}

char cp437_to_ascii(unsigned char c)
{
    if (c < 32)
        return LOW_ASCII[c];
    if (c < 127)
        return static_cast<char>(c);
    if (c == 127)
        return '^';
    if (c < 0xB0)
        return HIGH_ASCII[c - 128];
    if (c < 0xE0) {
        // Box drawing and blocks.
        if (c <= 0xB2 || (c >= 0xDB && c <= 0xDF))
            return '#';
        if (c == 0xB3 || c == 0xBA)
            return '|';
        if (c == 0xC4 || c == 0xCD)
            return '-';
        return '+';
    }
    constexpr char GREEK_MATH[33] = "aBGpSsmtFTOdifen=+><[]/~o.. n2# ";
    return GREEK_MATH[c - 0xE0];
}

std::size_t cp437_to_utf8(unsigned char c, char* out)
{
    char32_t u = cp437_to_unicode(c);
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<char>(0xC0 | (u >> 6));
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (u >> 12));
    out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (u & 0x3F));
    return 3;
}

namespace {

// What shows a C1 control, or a lone byte 0x80-0x9F, as it always has.
constexpr char32_t UNKNOWN_CELL = '?';

struct GlyphByte {
    char32_t glyph;
    unsigned char byte;
};

// The glyphs of the control range, DEL and the upper half, sorted by code point, for
// the way back from a glyph to its byte.
struct GlyphIndex {
    GlyphByte rows[32 + 1 + 128];
};

constexpr GlyphIndex make_glyph_index()
{
    GlyphIndex index{};
    int n = 0;
    for (int c = 0; c < 32; ++c)
        index.rows[n++] = GlyphByte{LOW_GLYPHS[c], static_cast<unsigned char>(c)};
    index.rows[n++] = GlyphByte{HOUSE_GLYPH, 0x7F};
    for (int c = 0; c < 128; ++c)
        index.rows[n++] = GlyphByte{HIGH_GLYPHS[c], static_cast<unsigned char>(c + 128)};
    std::sort(std::begin(index.rows), std::end(index.rows),
              [](const GlyphByte& a, const GlyphByte& b) { return a.glyph < b.glyph; });
    return index;
}

constexpr GlyphIndex GLYPH_INDEX = make_glyph_index();

}  // namespace

bool showable_code_point(char32_t u)
{
    if (u > 0x10FFFF)
        return false;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(u))) {
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP: return false;
    default: return true;
    }
}

int unicode_to_cp437(char32_t u)
{
    if (u >= 0x20 && u < 0x7F)
        return static_cast<int>(u);
    const GlyphByte* end = std::end(GLYPH_INDEX.rows);
    const GlyphByte* row =
        std::lower_bound(std::begin(GLYPH_INDEX.rows), end, u,
                         [](const GlyphByte& a, char32_t glyph) { return a.glyph < glyph; });
    if (row == end || row->glyph != u)
        return -1;
    return row->byte;
}

std::size_t unicode_to_utf8(char32_t u, char* out)
{
    utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(u),
                                              reinterpret_cast<utf8proc_uint8_t*>(out));
    return static_cast<std::size_t>(n);
}

char32_t cell_character(char32_t u)
{
    if (u >= 0x20 && u < 0x7F)
        return u;
    if (u < 0x20 || u == 0x7F)
        return cp437_to_unicode(static_cast<unsigned char>(u));
    if (u < 0xA0)
        return UNKNOWN_CELL;
    if (!showable_code_point(u))
        return CELL_STAND_IN;
    return utf8proc_charwidth(static_cast<utf8proc_int32_t>(u)) == 1 ? u : CELL_STAND_IN;
}

std::size_t next_glyph(const char* text, std::size_t length, char32_t& glyph)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    if (s[0] < 0x80) {
        glyph = cell_character(s[0]);
        return 1;
    }
    char32_t cp = 0;
    std::size_t n = utf8_sequence(s, length, cp);
    // A byte that is no part of valid UTF-8: 0xA0-0xFF as Latin-1, 0x80-0x9F unknown.
    glyph = cell_character(n > 0 ? cp : s[0]);
    return n > 0 ? n : 1;
}

std::size_t glyph_count(const char* text, std::size_t length)
{
    std::size_t count = 0, at = 0;
    char32_t g;
    while (at < length) {
        at += next_glyph(text + at, length - at, g);
        ++count;
    }
    return count;
}
