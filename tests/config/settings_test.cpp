// The command-line setters keep their values within range; the defaults.
#include <gtest/gtest.h>

#include <cmath>

#include "config/settings.h"

TEST(SetReportingLevel, ClampsIntoZeroToNine)
{
    struct Case {
        int given;
        int stored;
    } cases[] = {{15, 9}, {-2, 0}, {0, 0}, {9, 9}, {4, 4}, {-32768, 0}, {100000, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        reset_settings();
        set_reporting_level(c.given);
        EXPECT_EQ(reporting_level(), c.stored);
    }
}

TEST(SetTargetReaderLevel, ClampsIntoOneToTwenty)
{
    struct Case {
        double given;
        float stored;
    } cases[] = {{30.0, 20.0f}, {0.5, 1.0f},       {25.0, 20.0f},    {0.0, 1.0f},
                 {12.5, 12.5f}, {1.0, 1.0f},       {20.0, 20.0f},    {-3.0, 1.0f},
                 {NAN, 1.0f},   {INFINITY, 20.0f}, {-INFINITY, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        reset_settings();
        set_target_reader_level(c.given);
        EXPECT_EQ(target_reader_level(), c.stored);
    }
}

TEST(ResetSettings, BringsBackEveryDefault)
{
    set_reporting_level(1);
    settings.CONTEXT_FG_COLOR = 3;
    settings.FILENAME_PATTERN[0] = 'x';
    reset_settings();
    EXPECT_EQ(reporting_level(), 5);
    EXPECT_EQ(context_colors().fg, 7);
    EXPECT_EQ(context_colors().bg, 1);
    EXPECT_STREQ(filename_pattern(), "*.*");
    EXPECT_STREQ(printer_target(), "");
    EXPECT_TRUE(strict_words());
    EXPECT_EQ(encoding(), ENCODING_AUTO);
    EXPECT_EQ(progress_colors().bg, 8);
    EXPECT_FLOAT_EQ(active_voice_weight() + word_economy_weight() + diction_weight() +
                        readability_weight(),
                    90.0f);
}
