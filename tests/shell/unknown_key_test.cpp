// The key that Alt with a key, or an escape sequence the terminal does not know,
// reads as (extended, SCAN_UNKNOWN) on every screen of the program: each screen
// reads it between its own keys, does nothing with it, and ends only on its own
// closing key. A screen that acted on it would end early (keys left unread),
// wait for more (the script runs out) or change its text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "check/check_driver.h"
#include "config/settings.h"
#include "phrases/phrase_edit.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"
#include "report/report_file.h"
#include "screens/file_dialog.h"
#include "screens/options_dialog.h"
#include "screens/pattern_editor.h"
#include "screens/problem_dialog.h"
#include "screens/summary_screen.h"
#include "shell/main_menu.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "text/document_reader.h"
#include "ui/backend_memory.h"
#include "ui/form_editor.h"
#include "ui/line_editor.h"
#include "ui/message_box.h"

namespace {

class UnknownKey : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_EQ(getcwd(old_dir, sizeof old_dir), old_dir);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        ASSERT_TRUE(dir.write("letter.txt", "A short letter.\n"));
        init_file_dialog();
        reset_string_pool();
        phrase_table.count = 0;
        rebuild_letter_index();
        init_pattern_editor();
        int current = 0;
        ASSERT_EQ(add_phrase("in order to", "Needless words", "Say to", 5, current), 0);
    }
    void TearDown() override
    {
        close_document();
        ScreenFixture::TearDown();
        EXPECT_EQ(chdir(old_dir), 0);
    }

    // Every key of the script was read: the screen ended on its own closing key.
    void expect_all_keys_read() { EXPECT_EQ(keys_left(), 0u) << screen_dump(); }

    TempDir dir;
    char old_dir[4096];
};

}  // namespace

TEST_F(UnknownKey, MainMenuWaitsForItsOwnKeys)
{
    keys({"Unknown", "Unknown", "Esc"});
    run_main_menu();
    expect_all_keys_read();
}

TEST_F(UnknownKey, MessageBoxClosesOnlyOnEsc)
{
    keys({"Unknown", "Esc"});
    message_box("Noted", "Error opening phrase file", "", "", "");
    expect_all_keys_read();
}

TEST_F(UnknownKey, LineEditorTypesNothingForIt)
{
    char text[32] = "";
    keys({"a", "Unknown", "b", "Unknown", "Enter"});
    edit_line("Search pattern: ", text, 30);
    expect_all_keys_read();
    EXPECT_STREQ(text, "ab");
}

TEST_F(UnknownKey, FormEditorTypesNothingAndEndsOnlyOnItsKeys)
{
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "reduced");
        reset_form();
        add_field(1, 2, 10, "Name", "");
        add_field(1, 4, 10, "Other", "");
        keys({"x", "Unknown", "y", "Unknown", "Enter"});
        EXPECT_EQ(run_form(full), FORM_ACCEPT);
        expect_all_keys_read();
        EXPECT_STREQ(field_text("Name"), "xy");
        EXPECT_STREQ(field_text("Other"), "");
    }
}

TEST_F(UnknownKey, OptionsDialogKeepsWhatWasTyped)
{
    settings.REPORTING_LEVEL = 5;
    keys({"Unknown", "8", "Unknown", "Enter"});
    options_dialog();
    expect_all_keys_read();
    EXPECT_EQ(settings.REPORTING_LEVEL, 8);
}

TEST_F(UnknownKey, PatternEditorStaysWithItsTypedText)
{
    // Typed over the phrase; the script ends while the form still waits for keys.
    keys({"z", "Unknown", "z"});
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    EXPECT_NE(row_text(4).find("[zz order to"), std::string::npos) << screen_dump();
    keys({"Unknown", "Esc"});
    pattern_editor();
    expect_all_keys_read();
    EXPECT_EQ(phrase_table.count, 1);
}

TEST_F(UnknownKey, FileDialogMovesAndEndsOnlyOnItsKeys)
{
    char chosen[256] = "";
    keys({"Unknown", "Right", "Unknown", "Enter"});
    ASSERT_TRUE(select_file(chosen, sizeof chosen));
    expect_all_keys_read();
    EXPECT_EQ(std::string(chosen), dir.file("letter.txt"));
}

TEST_F(UnknownKey, ProblemDialogAndSummaryWaitForTheirOwnKeys)
{
    ASSERT_FALSE(open_document(dir.file("letter.txt").c_str()));
    reset_document_check();
    bool rule_switch = true;
    keys({"Unknown", "F1"});
    EXPECT_TRUE(show_problem_dialog("the the ", "Doubled word", "Delete one word", rule_switch));
    expect_all_keys_read();
    EXPECT_TRUE(rule_switch);

    keys({"Unknown", "Esc"});
    EXPECT_FALSE(show_problem_dialog("the the ", "Doubled word", "Delete one word", rule_switch));
    expect_all_keys_read();

    reset_counters();
    keys({"Unknown", "Esc"});
    show_summary();
    expect_all_keys_read();
}
