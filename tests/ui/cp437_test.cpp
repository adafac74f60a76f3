// The CP437 glyph table: no byte is drawn as a control character, the glyphs
// the screens rely on are exact, and the ASCII stand-ins are printable.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ui/cp437.h"

namespace {

bool is_control(char32_t u) { return u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0); }

// Decodes one UTF-8 sequence of 1-3 bytes; 0xFFFFFFFF when malformed.
char32_t decode_utf8(const char* s, std::size_t n)
{
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (n == 1 && b(0) < 0x80)
        return b(0);
    if (n == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80)
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (n == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80)
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return 0xFFFFFFFF;
}

}  // namespace

TEST(Cp437, NoByteIsDrawnAsAControlCharacter)
{
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        char32_t u = cp437_to_unicode(static_cast<unsigned char>(c));
        EXPECT_FALSE(is_control(u)) << std::hex << static_cast<unsigned>(u);
        EXPECT_LT(u, 0x10000u);
    }
}

TEST(Cp437, Utf8FormDecodesToTheGlyph)
{
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        char out[4];
        std::size_t n = cp437_to_utf8(static_cast<unsigned char>(c), out);
        ASSERT_GE(n, 1u);
        ASSERT_LE(n, 3u);
        EXPECT_EQ(decode_utf8(out, n), cp437_to_unicode(static_cast<unsigned char>(c)));
    }
}

TEST(Cp437, GlyphsTheScreensRelyOn)
{
    struct Case {
        unsigned char byte;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x00, U' '},      {0x04, U'\u2666'}, {0x07, U'\u2022'}, {0x0D, U'\u266A'},
        {0x1B, U'\u2190'}, {'A', U'A'},       {'~', U'~'},       {0x7F, U'\u2302'},
        {0x80, U'\u00C7'}, {0x9B, U'\u00A2'}, {0xC4, U'\u2500'}, {0xCD, U'\u2550'},
        {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(cp437_to_unicode(c.byte), c.glyph);
    }
}

TEST(Cp437, AsciiStandInsArePrintable)
{
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        char a = cp437_to_ascii(static_cast<unsigned char>(c));
        EXPECT_GE(a, 32);
        EXPECT_LE(a, 126);
        if (c >= 32 && c < 127) {
            EXPECT_EQ(a, c);
        }
    }
    EXPECT_EQ(cp437_to_ascii(0xC4), '-');
    EXPECT_EQ(cp437_to_ascii(0xB3), '|');
    EXPECT_EQ(cp437_to_ascii(0xDB), '#');
    EXPECT_EQ(cp437_to_ascii(0x82), 'e');
}

TEST(Cp437, EveryGlyphLeadsBackToItsByte)
{
    for (int c = 1; c < 256; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<unsigned char>(c))), c);
    }
    EXPECT_EQ(unicode_to_cp437(U' '), 0x20);
    EXPECT_EQ(unicode_to_cp437(U'\u0416'), -1) << "Cyrillic is not in the code page";
    EXPECT_EQ(unicode_to_cp437(CELL_STAND_IN), -1);
}

// Each character of a text is one cell, of one column: its own, a control's glyph, or
// the stand-in for what takes two columns or none.
TEST(CellCharacter, OneColumnForEveryCharacter)
{
    struct Case {
        const char* what;
        char32_t in, shown;
    };
    const Case cases[] = {
        {"ASCII", U'a', U'a'},
        {"a Latin letter", U'\u00e9', U'\u00e9'},
        {"a Latin letter the code page lacks", U'\u0153', U'\u0153'},
        {"Cyrillic", U'\u041f', U'\u041f'},
        {"Greek", U'\u03bb', U'\u03bb'},
        {"a no-break space", U'\u00a0', U'\u00a0'},
        {"a box rule", U'\u2500', U'\u2500'},
        {"a wide CJK character", U'\u65e5', CELL_STAND_IN},
        {"a wide emoji", U'\U0001F600', CELL_STAND_IN},
        {"an ideographic space", U'\u3000', CELL_STAND_IN},
        {"a combining accent", U'\u0301', CELL_STAND_IN},
        {"a zero-width space", U'\u200b', CELL_STAND_IN},
        {"a right-to-left override", U'\u202e', CELL_STAND_IN},
        {"a line separator", U'\u2028', CELL_STAND_IN},
        {"private use", U'\ue000', CELL_STAND_IN},
        {"unassigned", U'\u0378', CELL_STAND_IN},
        {"BEL as its glyph", U'\a', U'\u2022'},
        {"ESC as its glyph", U'\x1b', U'\u2190'},
        {"DEL as its glyph", U'\x7f', U'\u2302'},
        {"a C1 control", U'\u009b', U'?'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(static_cast<uint32_t>(cell_character(c.in)), static_cast<uint32_t>(c.shown));
    }
}

TEST(NextGlyph, ReadsUtf8AndLoneBytes)
{
    struct Case {
        std::string text;
        std::size_t length;
        char32_t glyph;
    };
    const Case cases[] = {
        {"a", 1, U'a'},
        {"\xc3\xa9x", 2, U'\u00e9'},
        {"\xd0\x9f", 2, U'\u041f'},
        {"\xe6\x97\xa5", 3, CELL_STAND_IN},
        {"\xf0\x9f\x98\x80", 4, CELL_STAND_IN},
        {"\xe9x", 1, U'\u00e9'},  // a lone byte 0xA0-0xFF as Latin-1
        {"\x85", 1, U'?'},
        {"\xe6\x97", 1, U'\u00e6'},  // a cut sequence: its first byte alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char32_t g = 0;
        EXPECT_EQ(next_glyph(c.text.data(), c.text.size(), g), c.length);
        EXPECT_EQ(static_cast<uint32_t>(g), static_cast<uint32_t>(c.glyph));
    }
    EXPECT_EQ(glyph_count("caf\xc3\xa9 \xe6\x97\xa5", 9), 6u);
}
