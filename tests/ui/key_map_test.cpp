// Terminal keys to PC key codes.
#include <gtest/gtest.h>

#include "ui/key_bar.h"
#include "ui/key_map.h"

TEST(PcKeyForCursesName, FunctionAndCursorKeys)
{
    struct Case {
        const char* name;
        bool extended;
        int code;
    };
    const Case cases[] = {
        {"KEY_F(1)", true, SCAN_F1},        {"KEY_F(10)", true, SCAN_F10},
        {"KEY_F(16)", true, SCAN_SHIFT_F4}, {"KEY_F(28)", true, SCAN_CTRL_F4},
        {"KEY_F(52)", true, SCAN_ALT_F4},   {"KEY_HOME", true, SCAN_HOME},
        {"KEY_PPAGE", true, SCAN_PAGE_UP},  {"KEY_NPAGE", true, SCAN_PAGE_DOWN},
        {"KEY_IC", true, SCAN_INSERT},      {"KEY_DC", true, SCAN_DELETE},
        {"KEY_LEFT", true, SCAN_LEFT},      {"KEY_END", true, SCAN_END},
        {"KEY_A1", true, SCAN_HOME},        {"KEY_C3", true, SCAN_PAGE_DOWN},
        {"KEY_BACKSPACE", false, CHAR_BACKSPACE}, {"KEY_ENTER", false, CHAR_ENTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PcKey key = pc_key_for_curses_name(c.name);
        EXPECT_TRUE(key.known);
        EXPECT_EQ(key.extended, c.extended);
        EXPECT_EQ(key.code, c.code);
    }
}

TEST(PcKeyForCursesName, OtherKeysAreDropped)
{
    for (const char* name : {"KEY_F(11)", "KEY_F(1", "KEY_F(13)", "KEY_MOUSE", "KEY_RESIZE",
                             "KEY_SR", "", "KEY_F(100)"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(pc_key_for_curses_name(name).known);
    }
    EXPECT_FALSE(pc_key_for_curses_name(nullptr).known);
}

TEST(PcKeyForChar, CharactersTheProgramReads)
{
    struct Case {
        unsigned int ch;
        bool known;
        int code;
    };
    const Case cases[] = {
        {8, true, 8},     {127, true, 8},   {10, true, 13},   {13, true, 13},
        {9, true, 9},     {27, true, 27},   {' ', true, ' '}, {'~', true, '~'},
        {'a', true, 'a'}, {0, false, 0},    {3, false, 0},    {0x9B, false, 0},
        {233, false, 0},  {0x2500, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch);
        PcKey key = pc_key_for_char(c.ch);
        EXPECT_EQ(key.known, c.known);
        EXPECT_FALSE(key.extended);
        if (c.known) {
            EXPECT_EQ(key.code, c.code);
        }
    }
}
