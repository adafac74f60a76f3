// The CP437 glyph table: no byte is drawn as a control character, the glyphs
// the screens rely on are exact, and the ASCII stand-ins are printable.
#include <gtest/gtest.h>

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
