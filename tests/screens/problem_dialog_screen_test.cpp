// The problem dialog on the memory screen: its four rows and key bar, each answer,
// Save and Print writing blocks, and the answers' effect on a whole check.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "report/report_file.h"
#include "rules/balance_rules.h"
#include "rules/rule_harness.h"
#include "rules/word_rules.h"
#include "screens/problem_dialog.h"
#include "screens/summary_screen.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "text/document_reader.h"
#include "text/problem_words.h"
#include "ui/backend_memory.h"

namespace {

constexpr int PROBLEM_TOP = 18;
constexpr int PROBLEM_BOTTOM = 21;
constexpr int KEY_BAR_ROW = 25;

class ProblemDialog : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        start_recording();
        // A document by a short name, so the first row holds it whole.
        document = dir.file("memo.txt");
        ASSERT_TRUE(dir.write("memo.txt", "Some text here.\n"));
        ASSERT_FALSE(open_document(document.c_str()));
        reset_document_check();
    }
    void TearDown() override
    {
        close_document();
        stop_recording();
        run_output = &OUTPUT_SCREEN;
        ScreenFixture::TearDown();
    }

    // Shows the dialog with the keys scripted so far; false when it returned Quit.
    bool show(bool& rule_switch)
    {
        return show_problem_dialog("the the ", "Doubled word", "Delete one word", rule_switch);
    }

    // Shows the dialog with no keys at all, leaving it drawn and waiting.
    void show_waiting(const char* description = "Doubled word")
    {
        bool rule_switch = true;
        EXPECT_THROW(show_problem_dialog("the the ", description, "Delete one word", rule_switch),
                     ScriptEnded);
    }

    bool problem_window_blank() const
    {
        for (int row = PROBLEM_TOP; row <= PROBLEM_BOTTOM; ++row)
            if (!row_trimmed(row).empty())
                return false;
        return true;
    }

    int count_in_report(const std::string& text) const
    {
        std::string report =
            dir.read(std::string(report_file_name()).substr(dir.path().size() + 1));
        int n = 0;
        for (size_t at = report.find(text); at != std::string::npos; at = report.find(text, at + 1))
            ++n;
        return n;
    }

    TempDir dir;
    std::string document;
};

TEST_F(ProblemDialog, FourRowsInProblemColours)
{
    show_waiting();
    EXPECT_EQ(row_trimmed(18), "The following problem was encountered in " + document + ":");
    EXPECT_EQ(row_trimmed(19), "  Problem: the the");
    EXPECT_EQ(row_trimmed(20), "  Description: Doubled word");
    EXPECT_EQ(row_trimmed(21), "  Suggestion: Delete one word");
    ColorPair colors = problem_colors();
    for (int row = PROBLEM_TOP; row <= PROBLEM_BOTTOM; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(fg_at(1, row), colors.fg);
        EXPECT_EQ(bg_at(1, row), colors.bg);
        EXPECT_EQ(bg_at(80, row), colors.bg);
    }
}

TEST_F(ProblemDialog, DocumentNameShowsAsGlyphs)
{
    // A UTF-8 name and a bell in it: the characters as the grid's glyphs, no bell rung.
    close_document();
    ASSERT_TRUE(dir.write("caf\xC3\xA9\a.txt", "Some text here.\n"));
    ASSERT_FALSE(open_document(dir.file("caf\xC3\xA9\a.txt").c_str()));
    show_waiting();
    EXPECT_EQ(row_trimmed(18),
              "The following problem was encountered in " + dir.path() + "/caf\x82\a.txt:");
    EXPECT_EQ(memory_backend_bells(), 0);
}

TEST_F(ProblemDialog, KeyBarWithBrightKeyNames)
{
    show_waiting();
    EXPECT_EQ(row_trimmed(KEY_BAR_ROW), "F1 Continue  F2 Save  F3 Print  F4 Ignore  Esc Quit");
    ColorPair keys = fkey_colors();
    const char* names[] = {"F1", "F2", "F3", "F4", "Esc"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        int column = find_in_row(KEY_BAR_ROW, name);
        ASSERT_GT(column, 0);
        EXPECT_EQ(fg_at(column, KEY_BAR_ROW), keys.fg + 8);
        // The label after the name and its blank is in the plain colour.
        EXPECT_EQ(fg_at(column + static_cast<int>(std::string(name).size()) + 1, KEY_BAR_ROW),
                  keys.fg);
    }
}

TEST_F(ProblemDialog, LongDescriptionWrapsAndScrollsTheFirstRowAway)
{
    std::string description(120, 'd');
    show_waiting(description.c_str());
    EXPECT_EQ(find_in_row(PROBLEM_TOP, "The following problem"), 0);
    EXPECT_EQ(row_trimmed(PROBLEM_BOTTOM), "  Suggestion: Delete one word");
}

TEST_F(ProblemDialog, ContinueAndQuitClearTheWindowAndKeyBar)
{
    struct Case {
        const char* key;
        bool goes_on;
    } cases[] = {{"F1", true}, {"Esc", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        keys({c.key});
        bool rule_switch = true;
        EXPECT_EQ(show(rule_switch), c.goes_on);
        EXPECT_TRUE(rule_switch);
        EXPECT_TRUE(problem_window_blank());
        EXPECT_EQ(row_trimmed(KEY_BAR_ROW), "");
        EXPECT_EQ(keys_left(), 0u);
    }
}

TEST_F(ProblemDialog, IgnoreTurnsTheSwitchOffAndStays)
{
    keys({"F4", "F4", "F1"});
    bool rule_switch = true;
    EXPECT_TRUE(show(rule_switch));
    EXPECT_FALSE(rule_switch);
    EXPECT_EQ(keys_left(), 0u);
}

TEST_F(ProblemDialog, OtherKeysAreIgnored)
{
    keys({"F5", "Enter", "x", "F10", "Shift+F4", "Space", "F1"});
    bool rule_switch = true;
    EXPECT_TRUE(show(rule_switch));
    EXPECT_TRUE(rule_switch);
    EXPECT_EQ(keys_left(), 0u);
}

TEST_F(ProblemDialog, SaveTwiceWritesTwoBlocksAndStays)
{
    keys({"F2", "F2"});
    bool rule_switch = true;
    EXPECT_THROW(show(rule_switch), ScriptEnded);
    // Still waiting for an answer, with its key bar.
    EXPECT_EQ(find_in_row(KEY_BAR_ROW, "Continue"), 4);
    EXPECT_EQ(count_in_report("Description: Doubled word"), 2);
    EXPECT_EQ(count_in_report("Suggestion:  Delete one word"), 2);
}

// The report removed during the check: the next Save, in a dialog or on the
// summary, makes it again at its name with its header. An alert would wait for a
// key that the script does not give.
TEST_F(ProblemDialog, ReportRemovedBetweenSavesIsMadeAgainByTheNextSave)
{
    const std::string report = dir.file("memo.T01");
    bool rule_switch = true;
    keys({"F2", "F1"});
    ASSERT_TRUE(show(rule_switch));
    ASSERT_EQ(unlink(report.c_str()), 0);
    keys({"F2", "F1"});
    ASSERT_TRUE(show(rule_switch));
    EXPECT_EQ(count_in_report("Halvane (Tavrel)"), 1);
    EXPECT_EQ(count_in_report("Description: Doubled word"), 1);

    ASSERT_EQ(unlink(report.c_str()), 0);
    keys({"F2", "Esc"});
    show_summary();
    EXPECT_EQ(keys_left(), 0u);
    std::string saved = dir.read("memo.T01");
    EXPECT_EQ(saved.rfind("Halvane (Tavrel) 1.00\n", 0), 0u) << saved;
    EXPECT_EQ(count_in_report("Halvane (Tavrel)"), 1);
    EXPECT_EQ(count_in_report("Doubled word"), 0);
    EXPECT_EQ(count_in_report("Finished Checking " + document + "."), 1);
}

// Something else put at the report's name before the summary's Save: refused with
// the alert, and left as it was.
TEST_F(ProblemDialog, ReportReplacedBeforeTheSummarysSaveIsRefused)
{
    const char* const replacements[] = {"another file", "link"};
    const std::string report = dir.file("memo.T01");
    const std::string victim = dir.file("victim");
    for (const char* replacement : replacements) {
        SCOPED_TRACE(replacement);
        prepare_report_name();
        ASSERT_EQ(std::string(report_file_name()), report);
        bool rule_switch = true;
        keys({"F2", "F1"});
        ASSERT_TRUE(show(rule_switch));
        ASSERT_EQ(unlink(report.c_str()), 0);
        ASSERT_TRUE(dir.write("victim", "precious\n"));
        if (std::string(replacement) == "link")
            ASSERT_EQ(symlink(victim.c_str(), report.c_str()), 0);
        else
            ASSERT_TRUE(dir.write("memo.T01", "precious\n"));
        keys({"F2"});
        EXPECT_THROW(show_summary(), ScriptEnded);  // the alert waits for Esc
        EXPECT_EQ(row_trimmed(PROBLEM_TOP), "Error opening");
        EXPECT_EQ(row_trimmed(PROBLEM_TOP + 1), report);
        EXPECT_EQ(dir.read("victim"), "precious\n");
        EXPECT_EQ(dir.read("memo.T01"), "precious\n");
        ASSERT_EQ(unlink(report.c_str()), 0);
        ASSERT_EQ(unlink(victim.c_str()), 0);
    }
}

TEST_F(ProblemDialog, PrintWritesABlockToThePrinter)
{
    std::string printer = dir.file("printer.out");
    std::snprintf(settings.PRINTER, sizeof settings.PRINTER, "%s", printer.c_str());
    keys({"F3", "F1"});
    bool rule_switch = true;
    EXPECT_TRUE(show(rule_switch));
    finish_printing();
    std::string printed = dir.read("printer.out");
    EXPECT_NE(printed.find("Description: Doubled word"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Problem:     the the"), std::string::npos) << printed;
}

TEST_F(ProblemDialog, BatchRunsWriteWithoutReadingKeys)
{
    struct Case {
        const Output* mode;
        const char* expected;
    } cases[] = {
        {&OUTPUT_LINES, ": Doubled word: Delete one word"},
        {&OUTPUT_REPORT, "Description: Doubled word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        run_output = c.mode;
        reset_report_output();
        testing::internal::CaptureStdout();
        bool rule_switch = true;
        bool goes_on = run_output->problem(
            ProblemReport{RULE_DOUBLED_WORD, 5, "the the ", "Doubled word", "Delete one word"},
            rule_switch);
        flush_report_output();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(goes_on);
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    }
    run_output = &OUTPUT_SCREEN;
}

// The dialog reached through the rules of a whole document.
class ProblemAnswers : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        start_recording();
        settings.REPORTING_LEVEL = 0;
    }
    void TearDown() override
    {
        stop_recording();
        ScreenFixture::TearDown();
    }

    TempDir dir;
};

TEST_F(ProblemAnswers, IgnoredKindIsCountedButNotShownAgain)
{
    keys({"F4", "F1"});
    EXPECT_TRUE(run_word_rules(dir, "We saw the the cat and the the dog"));
    EXPECT_EQ(seen_descriptions(), "Doubled word");
    EXPECT_EQ(counters.problems_detected, 2u);
    EXPECT_EQ(counters.problems_reported, 1u);
    EXPECT_EQ(keys_left(), 0u);
}

TEST_F(ProblemAnswers, QuitStillAsksAboutTheRestOfThatWord)
{
    // The first "ie" is both doubled and a wrong form; Quit comes in the first dialog.
    keys({"Esc", "F1"});
    EXPECT_FALSE(run_word_rules(dir, "Fruit ie ie apples the the end"));
    EXPECT_EQ(seen_descriptions(), "Doubled word | Incorrect form of \"i.e.,\"");
    EXPECT_EQ(counters.problems_reported, 2u);
    EXPECT_EQ(keys_left(), 0u);
}

TEST_F(ProblemAnswers, QuitOnFinalPrepositionStillAsksAboutTheOfs)
{
    keys({"Esc", "F1"});
    EXPECT_FALSE(run_word_rules(dir, "It is the end of the best of the lot of them of. Then more"));
    EXPECT_EQ(seen_descriptions(),
              "Last word of sentence is a preposition | Too many prepositional phrases");
    EXPECT_EQ(keys_left(), 0u);
}

TEST_F(ProblemAnswers, IgnoreOfASpellingHoldsForAWordOfBothSpellings)
{
    // "realiseize" is both a British and an American spelling. The American one is
    // passed over (American preferred); it must not turn the ignored switch back on.
    keys({"F4", "F1"});
    EXPECT_TRUE(run_word_rules(dir, "We realiseize it and then organise it"));
    EXPECT_EQ(seen_descriptions(), "British spelling");
    EXPECT_FALSE(rule_switches.spelling);
    EXPECT_EQ(counters.problems_detected, 2u);
    EXPECT_EQ(counters.problems_reported, 1u);
    EXPECT_EQ(keys_left(), 0u);
}

TEST_F(ProblemAnswers, QuitInFirstBalanceDialogEndsTheBalanceCheck)
{
    EXPECT_TRUE(run_word_rules(dir, "One (open and \"quoted"));
    keys({"Esc"});
    check_balance();
    EXPECT_EQ(seen_descriptions(), "Unbalanced parenthesis -- Too many '('");
    EXPECT_EQ(keys_left(), 0u);

    seen_problems.clear();
    keys({"F4", "F1", "F1"});
    check_balance();
    // Ignore has no lasting effect there: the next row is still shown.
    EXPECT_EQ(seen_descriptions(),
              "Unbalanced parenthesis -- Too many '(' | Unbalanced quotation marks");
    EXPECT_EQ(keys_left(), 0u);
}

TEST_F(ProblemAnswers, QuitSkipsTheBalanceCheckOfTheDocument)
{
    struct Case {
        const char* answer;
        const char* descriptions;
    } cases[] = {
        {"Esc", "Doubled word"},
        {"F1", "Doubled word | Unbalanced parenthesis -- Too many '('"},
    };
    ASSERT_TRUE(dir.write("open.txt", "One (open and the the end\n"));
    std::string path = dir.file("open.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        seen_problems.clear();
        keys({c.answer});
        if (std::string(c.answer) == "F1")
            keys({"F1"});
        keys({"Esc"});  // Done on the summary
        check_document(path.c_str());
        EXPECT_EQ(seen_descriptions(), c.descriptions);
        EXPECT_EQ(keys_left(), 0u);
    }
}

}  // namespace
