// PC attributes to terminal colours, pair numbering, and the NO_COLOR rule.
#include <gtest/gtest.h>

#include <set>

#include "ui/colours.h"

TEST(TerminalColour, MapsPcColoursByName)
{
    struct Case {
        unsigned char attr;
        bool bright_colours;
        int foreground, background;
        bool bold, blink;
    };
    const Case cases[] = {
        {0x07, true, ANSI_WHITE, ANSI_BLACK, false, false},     // light grey on black
        {0x01, true, ANSI_BLUE, ANSI_BLACK, false, false},      // PC 1 is blue
        {0x04, true, ANSI_RED, ANSI_BLACK, false, false},       // PC 4 is red
        {0x06, true, ANSI_YELLOW, ANSI_BLACK, false, false},    // brown
        {0x31, true, ANSI_BLUE, ANSI_CYAN, false, false},       // problem colours
        {0x4E, true, ANSI_YELLOW + 8, ANSI_RED, false, false},  // yellow on red
        {0x4E, false, ANSI_YELLOW, ANSI_RED, true, false},      // 8 colours: bold
        {0x0A, true, ANSI_GREEN + 8, ANSI_BLACK, false, false},
        {0x08, true, ANSI_BLACK + 8, ANSI_BLACK, false, false},  // dark grey
        {0x9C, true, ANSI_RED + 8, ANSI_BLUE, false, true},      // blink bit
        {0x71, false, ANSI_BLUE, ANSI_WHITE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "attr " << std::hex << int(c.attr) << " bright " << c.bright_colours);
        TerminalColour t = terminal_colour(c.attr, c.bright_colours);
        EXPECT_EQ(t.foreground, c.foreground);
        EXPECT_EQ(t.background, c.background);
        EXPECT_EQ(t.bold, c.bold);
        EXPECT_EQ(t.blink, c.blink);
    }
}

TEST(ColourPairNumber, LightGreyOnBlackIsPairZeroAndAllAreDistinct)
{
    EXPECT_EQ(colour_pair_number(ANSI_WHITE, ANSI_BLACK), 0);
    std::set<int> seen;
    for (int fg = 0; fg < 16; ++fg)
        for (int bg = 0; bg < 8; ++bg) {
            int pair = colour_pair_number(fg, bg);
            EXPECT_GE(pair, 0);
            EXPECT_LT(pair, fg < 8 ? BASE_PAIR_COUNT : BRIGHT_PAIR_COUNT);
            EXPECT_TRUE(seen.insert(pair).second) << "fg " << fg << " bg " << bg;
        }
}

TEST(ColorDisplayWanted, NoColorSetAndNonEmptyMeansMonochrome)
{
    struct Case {
        bool has_colours;
        const char* no_color;
        bool wanted;
    };
    const Case cases[] = {
        {true, nullptr, true}, {true, "", true},        {true, "1", false},
        {true, "0", false},    {false, nullptr, false}, {false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.has_colours << " NO_COLOR=" << (c.no_color ? c.no_color : "(unset)"));
        EXPECT_EQ(color_display_wanted(c.has_colours, c.no_color), c.wanted);
    }
}

TEST(MonochromeStyle, BrightIsBoldBlinkIsBlinkAndABackgroundIsReverse)
{
    struct Case {
        unsigned char attr;
        bool bold, blink, reverse;
    };
    const Case cases[] = {
        {0x07, false, false, false},  // light grey on black: the plain text
        {0x0F, true, false, false},   // the bright highlight
        {0x70, false, false, true},   // black on light grey: the inverse highlight
        {0x10, false, false, true},   // any background other than black
        {0x8F, true, true, false},   {0xF0, false, true, true}, {0x00, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.attr));
        MonochromeStyle style = monochrome_style(c.attr);
        EXPECT_EQ(style.bold, c.bold);
        EXPECT_EQ(style.blink, c.blink);
        EXPECT_EQ(style.reverse, c.reverse);
    }
}
