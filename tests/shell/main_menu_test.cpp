// The title line and the main menu on the memory back end.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "check/check_driver.h"
#include "screens/file_dialog.h"
#include "shell/main_menu.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "ui/backend_memory.h"
#include "ui/console.h"
#include "ui/message_box.h"
#include "ui/windows.h"

namespace {

// A row of the grid as it was last shown, i.e. while a key was awaited.
std::string shown_row(int row)
{
    const Screen& shown = memory_backend_shown();
    std::string text;
    for (int column = 0; column < SCREEN_COLUMNS; ++column)
        text += static_cast<char>(shown.cells[row - 1][column].ch);
    return text;
}

class MainMenu : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The file dialog lists the current directory: make it one of our own.
        ASSERT_EQ(getcwd(old_dir, sizeof old_dir), old_dir);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        ASSERT_TRUE(dir.write("letter.txt", "A short letter.\n"));
        init_file_dialog();
        show_title();
        show_wait();
    }
    void TearDown() override
    {
        ScreenFixture::TearDown();
        EXPECT_EQ(chdir(old_dir), 0);
    }

    TempDir dir;
    char old_dir[4096];
};

}  // namespace

TEST_F(MainMenu, TitleNamesTheProgramInLightGreenOnBlack)
{
    EXPECT_EQ(row_trimmed(1).substr(0, 21), "Halvane (Tavrel) 1.00");
    for (int column = 1; column <= 21; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(fg_at(column, 1), 10);
        EXPECT_EQ(bg_at(column, 1), 0);
    }
}

TEST_F(MainMenu, TitleLeavesTheCurrentWindowAndColoursAlone)
{
    select_window(WIN_TEXT);
    set_colors(3, 1);
    show_title();
    EXPECT_EQ(current_window(), WIN_TEXT);
    EXPECT_EQ(get_colors().fg, 3);
    EXPECT_EQ(get_colors().bg, 1);
    EXPECT_EQ(row_trimmed(1).substr(0, 21), "Halvane (Tavrel) 1.00");
}

TEST_F(MainMenu, EscEndsTheMenuAtOnce)
{
    keys({"Esc"});
    run_main_menu();
    EXPECT_EQ(keys_left(), 0u);
}

// With no key scripted the read throws ScriptEnded, and the grid last shown is
// the one the user sees while the menu waits.
TEST_F(MainMenu, AwaitsAKeyWithTheBarShownAndWaitGone)
{
    ASSERT_NE(row_text(1).find("Wait"), std::string::npos);
    EXPECT_THROW(run_main_menu(), ScriptEnded);
    EXPECT_NE(shown_row(25).find("F1 Check Doc  F2 Options  F3 Patterns  Esc Exit"),
              std::string::npos)
        << shown_row(25);
    EXPECT_EQ(shown_row(1).find("Wait"), std::string::npos) << shown_row(1);
    EXPECT_EQ(shown_row(1).substr(0, 21), "Halvane (Tavrel) 1.00");
}

TEST_F(MainMenu, IgnoresKeysNotOnTheBar)
{
    keys({"F5", "x", "Enter", "F10", "Esc"});
    run_main_menu();
    EXPECT_EQ(keys_left(), 0u);
}

TEST_F(MainMenu, CancelledFileSelectionChecksNothingAndComesBack)
{
    counters.words = 1234;  // a check would start by resetting the counters
    keys({"F1", "Esc", "Esc"});
    run_main_menu();
    EXPECT_EQ(keys_left(), 0u);
    EXPECT_EQ(counters.words, 1234u);
}
