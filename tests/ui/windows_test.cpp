// The screen layout, window selection with saved cursors, and the colour and
// monochrome rules of set_colors and set_highlight.
#include <cstdlib>
#include <string>

#include "support/screen_fixture.h"
#include "ui/backend_memory.h"
#include "ui/console.h"
#include "ui/windows.h"

namespace {

const std::string RULE(80, static_cast<char>(RULE_CHAR));

}  // namespace

using InitScreen = ScreenFixture;

TEST_F(InitScreen, DrawsRulesNoticeAndBlankWindows)
{
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        SCOPED_TRACE(row);
        // These four rows lie between the windows, which is why no window's output may touch them.
        if (row == 2 || row == 17 || row == 22 || row == 24) {
            EXPECT_EQ(row_text(row), RULE);
            for (int column = 1; column <= SCREEN_COLUMNS; ++column)
                ASSERT_EQ(attr_at(column, row), 0x07);
        } else if (row == 3) {
            // Row 3 is the first row of the text window. The check only asks that something stands
            // there, so the wording can change freely.
            EXPECT_NE(row_trimmed(3), "");
        } else {
            EXPECT_EQ(row_trimmed(row), "");
        }
    }
    EXPECT_EQ(color_display, 1);
    EXPECT_FALSE(screen.cursor_visible);
}

TEST_F(InitScreen, DefinesTheSixWindows)
{
    struct Case {
        int n, top, bottom;
    };
    // Each entry is window, top row, bottom row. WIN_SCREEN spans everything; the others leave out
    // rows 2, 17, 22 and 24, where the rules are.
    const Case cases[] = {{WIN_SCREEN, 1, 25},   {WIN_TITLE, 1, 1},      {WIN_TEXT, 3, 16},
                          {WIN_PROBLEM, 18, 21}, {WIN_PROGRESS, 23, 23}, {WIN_KEYBAR, 25, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const ScreenWindow& w = screen_windows[c.n];
        EXPECT_EQ(w.left, 1);
        EXPECT_EQ(w.right, 80);
        EXPECT_EQ(w.top, c.top);
        EXPECT_EQ(w.bottom, c.bottom);
        select_window(c.n);
        // Selecting a window also makes its rows the output limits of the console.
        EXPECT_EQ(screen.top, c.top);
        EXPECT_EQ(screen.bottom, c.bottom);
    }
}

TEST_F(InitScreen, NoColorMakesTheDisplayMonochrome)
{
    // init_screen looks at the variable on each call, so it can be changed between calls. An empty
    // value counts as not set.
    setenv("NO_COLOR", "1", 1);
    init_screen();
    // Results are kept in locals so the variable is already removed when the checks run.
    int with_no_color = color_display;
    setenv("NO_COLOR", "", 1);
    init_screen();
    int with_empty = color_display;
    unsetenv("NO_COLOR");
    EXPECT_EQ(with_no_color, 0);
    EXPECT_EQ(with_empty, 1);
    monochrome();
    EXPECT_EQ(color_display, 0);
}

using SelectWindow = ScreenFixture;

TEST_F(SelectWindow, RestoresCursorOfEachWindow)
{
    select_window(WIN_TEXT);
    // After the line end and three letters the cursor is at column 4 of the window's row 2.
    console_write("hello\r\nwor");
    select_window(WIN_KEYBAR);
    console_write("keys");
    select_window(WIN_TEXT);
    EXPECT_EQ(console_column(), 4);
    EXPECT_EQ(console_row(), 2);
    console_write("ld");
    // The text window begins at screen row 3, so its row 2 is screen row 4. "ld" landed right
    // behind "wor", which proves the cursor came back.
    EXPECT_EQ(row_trimmed(4), "world");
    select_window(WIN_KEYBAR);
    EXPECT_EQ(console_column(), 5);
    EXPECT_EQ(current_window(), WIN_KEYBAR);
}

TEST_F(SelectWindow, SelectingTheCurrentWindowChangesNothing)
{
    select_window(WIN_TEXT);
    // The cursor moves after the window was selected, so selecting it again must not bring back an
    // older saved position.
    console_goto(7, 3);
    select_window(WIN_TEXT);
    EXPECT_EQ(console_column(), 7);
    EXPECT_EQ(console_row(), 3);
}

TEST_F(SelectWindow, OutputStaysInsideTheWindow)
{
    select_window(WIN_PROBLEM);
    for (int i = 0; i < 6; ++i)
        console_printf("line %d\r\n", i);
    EXPECT_EQ(row_text(17), RULE);
    EXPECT_EQ(row_trimmed(18), "line 3");
    EXPECT_EQ(row_trimmed(20), "line 5");
    EXPECT_EQ(row_trimmed(21), "");
    EXPECT_EQ(row_text(22), RULE);
}

using SetColors = ScreenFixture;

TEST_F(SetColors, ColourDisplayShowsAndRemembers)
{
    select_window(WIN_TEXT);
    set_colors(14, 4);
    console_write("x");
    // Background 4 times 16 plus foreground 14 is 78, or 0x4E.
    EXPECT_EQ(attr_at(1, 3), 0x4E);
    EXPECT_EQ(get_colors().fg, 14);
    EXPECT_EQ(get_colors().bg, 4);
}

TEST_F(SetColors, BackgroundEightShowsBlackForegroundEightDarkGrey)
{
    select_window(WIN_TEXT);
    // Background 8 is shown as 0, so 4 on 8 gives 0x04; foreground 8 is shown as it is, so 8 on 1
    // gives 0x18.
    set_colors(4, 8);
    console_write("a");
    set_colors(8, 1);
    console_write("b");
    EXPECT_EQ(attr_at(1, 3), 0x04);
    EXPECT_EQ(attr_at(2, 3), 0x18);
    EXPECT_EQ(get_colors().bg, 1);
}

TEST_F(SetColors, MonochromeStaysLightGreyButRemembers)
{
    monochrome();
    select_window(WIN_TEXT);
    // The same colours as on the colour display: the cell stays 0x07, yet get_colors returns what
    // was asked for.
    set_colors(14, 4);
    console_write("x");
    EXPECT_EQ(attr_at(1, 3), 0x07);
    EXPECT_EQ(get_colors().fg, 14);
    EXPECT_EQ(get_colors().bg, 4);
}

using SetHighlight = ScreenFixture;

TEST_F(SetHighlight, SetsAndClearsTheBrightBit)
{
    struct Case {
        int foreground;
        int on, off;
    };
    // An already bright colour stays bright when highlighted and loses the bit when not.
    const Case cases[] = {{1, 9, 1}, {9, 9, 1}, {14, 14, 6}, {7, 15, 7}, {0, 8, 0}};
    select_window(WIN_TEXT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.foreground);
        set_colors(c.foreground, 3);
        // Going back to the window's first cell makes both letters of each case land in columns 1
        // and 2 of screen row 3.
        console_goto(1, 1);
        set_highlight(1);
        console_write("a");
        set_highlight(0);
        console_write("b");
        EXPECT_EQ(fg_at(1, 3), c.on);
        EXPECT_EQ(fg_at(2, 3), c.off);
        EXPECT_EQ(bg_at(1, 3), 3);
        // The remembered foreground is the one given to set_colors; highlighting does not alter
        // it.
        EXPECT_EQ(get_colors().fg, c.foreground);
    }
}

TEST_F(SetHighlight, MonochromeUsesTheBrightAttribute)
{
    monochrome();
    select_window(WIN_TEXT);
    // Neither colour reaches the cells; only the highlight tells 0x0F from 0x07.
    set_colors(1, 3);
    set_highlight(1);
    console_write("a");
    set_highlight(0);
    console_write("b");
    EXPECT_EQ(attr_at(1, 3), 0x0F);
    EXPECT_EQ(attr_at(2, 3), 0x07);
}

using RestoreScreen = ScreenFixture;

TEST_F(RestoreScreen, LeavesABlankGreyScreenWithTheCursor)
{
    // Window, colours, highlight and text are all changed first, so that restore_screen has each
    // of them to undo.
    select_window(WIN_TEXT);
    set_colors(14, 4);
    set_highlight(1);
    console_write("text");
    restore_screen();
    // The loop covers the full screen, so the rules drawn by init_screen must be gone as well.
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(row_trimmed(row), "");
        for (int column = 1; column <= SCREEN_COLUMNS; ++column)
            ASSERT_EQ(attr_at(column, row), 0x07);
    }
    // init_screen hides the cursor, so it has to be turned on again here.
    EXPECT_TRUE(screen.cursor_visible);
    EXPECT_EQ(current_window(), WIN_SCREEN);
}
