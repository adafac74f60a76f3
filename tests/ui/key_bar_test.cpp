// Key reading, key names and the function-key bar: drawing and key matching.
#include <string>

#include "support/screen_fixture.h"
#include "ui/backend_memory.h"
#include "ui/console.h"
#include "ui/key_bar.h"
#include "ui/message_box.h"
#include "ui/windows.h"

namespace {

// The problem dialog's bar.
void add_problem_keys()
{
    clear_key_bar();
    add_key("Continue", SCAN_F1, true, 0);
    add_key("Save", SCAN_F2, true, 3);
    add_key("Print", SCAN_F3, true, 4);
    add_key("Ignore", SCAN_F4, true, 2);
    add_key("Quit", CHAR_ESC, false, 1);
}

// The main menu's bar.
void add_menu_keys()
{
    clear_key_bar();
    add_key("Check Doc", SCAN_F1, true, 10);
    add_key("Options", SCAN_F2, true, 20);
    add_key("Patterns", SCAN_F3, true, 30);
    add_key("Exit", CHAR_ESC, false, 40);
}

}  // namespace

using RunKeyBar = ScreenFixture;

TEST_F(RunKeyBar, DrawsBrightNamesAndLabelsFollowedByTwoBlanks)
{
    add_problem_keys();
    keys({"F3"});
    EXPECT_EQ(run_key_bar(), 4);
    const std::string bar = "F1 Continue  F2 Save  F3 Print  F4 Ignore  Esc Quit  ";
    EXPECT_EQ(row_text(25), bar + std::string(80 - bar.size(), ' '));
    // Key bar colours blue on light grey: the name and its blank bright, the label
    // and its two blanks not.
    for (std::size_t i = 0; i < bar.size(); ++i) {
        SCOPED_TRACE(i + 1);
        bool in_name = i < 3 || (i >= 13 && i < 16) || (i >= 22 && i < 25) || (i >= 32 && i < 35) ||
                       (i >= 43 && i < 47);
        EXPECT_EQ(attr_at(static_cast<int>(i) + 1, 25), in_name ? 0x79 : 0x71);
    }
    EXPECT_EQ(current_window(), WIN_KEYBAR);
}

TEST_F(RunKeyBar, IgnoresKeysNotOnTheBar)
{
    add_menu_keys();
    keys({"F4", "Enter", "Shift+F4", "Down"});
    type("ax");
    keys({"Esc", "F1"});
    EXPECT_EQ(run_key_bar(), 40);
    EXPECT_EQ(keys_left(), 2u) << "the key after Esc stays unread";
    EXPECT_EQ(memory_backend_bells(), 0);
}

TEST_F(RunKeyBar, HiddenDuplicateLabelStillAnswers)
{
    clear_key_bar();
    add_key("Continue", SCAN_F1, true, 0);
    add_key("Save", SCAN_F2, true, 3);
    add_key("Save", SCAN_CTRL_F4, true, 7);
    add_key("Quit", CHAR_ESC, false, 1);
    keys({"Ctrl+F4"});
    EXPECT_EQ(run_key_bar(), 7);
    EXPECT_EQ(row_trimmed(25), "F1 Continue  F2 Save  Esc Quit");
    keys({"F2"});
    EXPECT_EQ(run_key_bar(), 3);
}

TEST_F(RunKeyBar, ComparesKeysExactly)
{
    clear_key_bar();
    add_key("Quit", 'q', false, 5);
    add_key("Help", SCAN_F1, true, 6);
    // 'Q' is not 'q'; ';' is character 59, F1 is scan code 59.
    type("Q;q");
    EXPECT_EQ(run_key_bar(), 5);
    type(";");
    keys({"F1"});
    EXPECT_EQ(run_key_bar(), 6);
    EXPECT_EQ(keys_left(), 0u);
}

TEST_F(RunKeyBar, KeysOfAnEarlierMenuDoNothing)
{
    add_problem_keys();
    keys({"F4"});
    EXPECT_EQ(run_key_bar(), 2);
    clear_key_bar();
    add_key("Save", SCAN_F2, true, 3);
    add_key("Print", SCAN_F3, true, 4);
    add_key("Quit", CHAR_ESC, false, 1);
    keys({"F4", "F1", "Esc"});
    EXPECT_EQ(run_key_bar(), 1);
    EXPECT_EQ(row_trimmed(25), "F2 Save  F3 Print  Esc Quit");
}

TEST_F(RunKeyBar, ErasesWaitWhileWaitingAndShowsItAfter)
{
    show_wait();
    add_menu_keys();
    keys({"F2"});
    EXPECT_EQ(run_key_bar(), 20);
    const Screen& shown = memory_backend_shown_at_read();
    for (int column = 76; column <= 80; ++column)
        EXPECT_EQ(shown.cells[0][column - 1].ch, ' ');
    EXPECT_EQ(row_text(1).substr(75, 4), "Wait");
}

TEST_F(RunKeyBar, MonochromeBarIsGreyWithBrightNames)
{
    monochrome();
    add_menu_keys();
    keys({"Esc"});
    run_key_bar();
    EXPECT_EQ(attr_at(1, 25), 0x0F);
    EXPECT_EQ(attr_at(4, 25), 0x07);
}

using ClearKeyBar = ScreenFixture;

TEST_F(ClearKeyBar, ClearsTheRowInTheBarColoursAndLeavesTheBarCurrent)
{
    select_window(WIN_KEYBAR);
    set_colors(4, 2);
    console_write("old menu text");
    select_window(WIN_TEXT);
    set_colors(2, 5);
    clear_key_bar();
    EXPECT_EQ(row_trimmed(25), "");
    EXPECT_EQ(attr_at(1, 25), 0x71);
    EXPECT_EQ(attr_at(80, 25), 0x71);
    EXPECT_EQ(current_window(), WIN_KEYBAR);
    EXPECT_EQ(get_colors().fg, 1);
    EXPECT_EQ(console_column(), 1);
}

TEST(KeyName, NamesFromTheTable)
{
    struct Case {
        int code;
        bool extended;
        const char* name;
    };
    const Case cases[] = {
        {SCAN_F1, true, "F1"},
        {SCAN_F10, true, "F10"},
        {SCAN_UP, true, "<Up>"},
        {SCAN_LEFT, true, "<-"},
        {SCAN_RIGHT, true, "->"},
        {SCAN_PAGE_DOWN, true, "PageDown"},
        {SCAN_INSERT, true, "Insert"},
        {SCAN_INSERT, false, "Unknown"},
        {CHAR_ESC, false, "Esc"},
        {CHAR_ESC, true, "Unknown"},
        {CHAR_BACKSPACE, false, "Backspace"},
        {CHAR_ENTER, false, "Enter"},
        {SCAN_SHIFT_F4, true, "Unknown"},
        {'a', false, "Unknown"},
        {SCAN_F1, false, "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " extended " << c.extended);
        EXPECT_STREQ(key_name(c.code, c.extended), c.name);
    }
}

using ReadKey = ScreenFixture;

TEST_F(ReadKey, ZeroThenScanCodeIsAnExtendedKey)
{
    keys({"PageDown", "Enter", "Alt+F4"});
    type("z");
    KeyStroke k = read_keystroke();
    EXPECT_TRUE(k.extended);
    EXPECT_EQ(k.code, SCAN_PAGE_DOWN);
    bool extended = true;
    EXPECT_EQ(read_key(extended), CHAR_ENTER);
    EXPECT_FALSE(extended);
    EXPECT_EQ(read_key(extended), SCAN_ALT_F4);
    EXPECT_TRUE(extended);
    k = read_keystroke();
    EXPECT_FALSE(k.extended);
    EXPECT_EQ(k.code, 'z');
}

TEST(KeyBytes, NamesBecomeTheBytesReadKeyReads)
{
    EXPECT_EQ(key_bytes("Shift+F4"), std::string("\0\x57", 2));
    EXPECT_EQ(key_bytes("Esc"), "\x1b");
    EXPECT_EQ(key_bytes("y"), "y");
}

using ScreenDump = ScreenFixture;

TEST_F(ScreenDump, ShowsGlyphsAndAttributeRuns)
{
    std::string dump = screen_dump();
    EXPECT_NE(dump.find(" 2 |\u2500\u2500"), std::string::npos) << "the first rule";
    EXPECT_NE(dump.find("1-80=71"), std::string::npos) << "the key bar row";
}
