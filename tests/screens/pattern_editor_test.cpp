// The pattern editor on the memory back end, over a small phrase table built with
// add_phrase: browsing, Add, Change, Delete, Search, Save, and what it remembers.

#include <cstring>
#include <string>

#include "phrases/phrase_edit.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"
#include "screens/pattern_editor.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "ui/backend_memory.h"

namespace {

constexpr int PATTERN_ROW = 4;  // text window row 2
constexpr int SEVERITY_ROW = 10;
constexpr int PROBLEM_TOP = 18;

struct Phrase {
    const char* phrase;
    const char* description;
    const char* suggestion;
    int severity;
};

// Sorted by phrase: "a lot" 0, "in order to" 1, "very" 2. "lot" occurs in 0 and 2.
constexpr Phrase THREE[] = {
    {"in order to", "Needless words", "Say to", 5},
    {"a lot", "Vague amount", "Say how many", 3},
    {"very", "Weak intensifier", "Drop it, or say a lot more", 4},
};

class PatternEditor : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        reset_string_pool();
        phrase_table.count = 0;
        rebuild_letter_index();
        init_pattern_editor();
        set_pattern_file(dir.file("tavrel.tvp").c_str());
    }

    void fill(const Phrase* phrases, int n)
    {
        for (int i = 0; i < n; ++i) {
            int current = 0;
            ASSERT_EQ(add_phrase(phrases[i].phrase, phrases[i].description, phrases[i].suggestion,
                                 phrases[i].severity, current),
                      0);
        }
    }
    void fill_three() { fill(THREE, 3); }

    void run()
    {
        pattern_editor();
        EXPECT_EQ(keys_left(), 0u);
    }

    static std::string phrase_of(int i)
    {
        char text[PHRASE_TEXT_CAPACITY];
        phrase_text(*phrase_at(i), text, sizeof text);
        std::string s = text;
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    }
    static std::string suggestion_of(int i)
    {
        char text[PHRASE_TEXT_CAPACITY];
        phrase_suggestion(*phrase_at(i), text, sizeof text);
        return text;
    }

    // The text in the cells of the form field on a screen row, blanks trimmed.
    std::string field_on_row(int row) const
    {
        std::string r = row_text(row);
        std::size_t open = r.find('[');
        std::size_t close = r.rfind(']');
        if (open == std::string::npos || close == std::string::npos)
            return "<no field>";
        std::string cells = r.substr(open + 1, close - open - 1);
        while (!cells.empty() && cells.back() == ' ')
            cells.pop_back();
        return cells;
    }

    // Every entry as text, to compare a table before and after.
    static std::string table_text()
    {
        std::string out;
        for (int i = 0; i < phrase_count(); ++i)
            out += phrase_of(i) + "|" + suggestion_of(i) + "|" +
                   std::to_string(phrase_severity(*phrase_at(i))) + "\n";
        return out;
    }

    TempDir dir;
};

TEST_F(PatternEditor, EmptyTableReturnsAtOnce)
{
    run();
    EXPECT_EQ(row_trimmed(PATTERN_ROW), "");
    EXPECT_EQ(row_trimmed(25).find("F1 Change"), std::string::npos) << "no form was drawn";
}

TEST_F(PatternEditor, ShowsTheCurrentEntryAsAForm)
{
    fill_three();
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    EXPECT_EQ(row_text(PATTERN_ROW).substr(0, 17), "       Pattern: [");
    EXPECT_EQ(field_on_row(PATTERN_ROW), "a lot");
    EXPECT_EQ(row_text(6).substr(0, 17), "   Description: [");
    EXPECT_EQ(field_on_row(6), "Vague amount");
    EXPECT_EQ(row_text(8).substr(0, 17), "    Suggestion: [");
    EXPECT_EQ(field_on_row(8), "Say how many");
    EXPECT_EQ(row_trimmed(SEVERITY_ROW), "      Severity: [3]");
    EXPECT_EQ(row_trimmed(25),
              "F1 Change  F2 Add  F3 Delete  F4 Search  F5 Save  F6 Clear  Esc Done");
}

TEST_F(PatternEditor, PageKeysStopAtTheEndsOfTheTable)
{
    fill_three();
    keys({"PageUp"});
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    EXPECT_EQ(field_on_row(PATTERN_ROW), "a lot");
    keys({"PageDown", "PageDown", "PageDown", "PageDown"});
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    EXPECT_EQ(field_on_row(PATTERN_ROW), "very");
    EXPECT_EQ(pattern_editor_state.current, 2);
    keys({"PageUp", "Esc"});
    run();
    EXPECT_EQ(pattern_editor_state.current, 1);
}

TEST_F(PatternEditor, AddKeepsTheShownEntryAndShowsTheNewOne)
{
    fill_three();
    keys({"F6"});
    type("at this time");
    keys({"F2"});
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    ASSERT_EQ(phrase_count(), 4);
    EXPECT_EQ(phrase_of(0), "a lot");
    EXPECT_EQ(suggestion_of(0), "Say how many");
    EXPECT_EQ(phrase_of(1), "at this time");
    EXPECT_EQ(suggestion_of(1), "Say how many") << "the other fields came from the shown entry";
    EXPECT_EQ(pattern_editor_state.current, 1);
    EXPECT_EQ(field_on_row(PATTERN_ROW), "at this time");
}

TEST_F(PatternEditor, ChangeWithoutEditsChangesNothing)
{
    fill_three();
    std::string before = table_text();
    uint16_t pool_before = string_pool.next;
    keys({"PageDown", "F1", "Esc"});
    run();
    EXPECT_EQ(table_text(), before);
    EXPECT_EQ(string_pool.next, pool_before);
}

TEST_F(PatternEditor, ChangeStoresTheTypedSeverity)
{
    struct Case {
        const char* typed;
        int severity;
    } cases[] = {{"7", 7}, {"x", 0}, {" ", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        fill_three();
        keys({"PageDown", "End"});
        type(c.typed);
        keys({"F1"});
        EXPECT_THROW(pattern_editor(), ScriptEnded);
        EXPECT_EQ(phrase_count(), 3);
        EXPECT_EQ(phrase_of(pattern_editor_state.current), "in order to");
        EXPECT_EQ(phrase_severity(*phrase_at(pattern_editor_state.current)), c.severity);
        EXPECT_EQ(field_on_row(PATTERN_ROW), "in order to") << "the changed entry is shown";
        EXPECT_EQ(field_on_row(SEVERITY_ROW), std::to_string(c.severity));
    }
}

TEST_F(PatternEditor, DeletingTheLastEntryShowsTheNewLast)
{
    fill_three();
    keys({"PageDown", "PageDown", "F3"});
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    ASSERT_EQ(phrase_count(), 2);
    EXPECT_EQ(phrase_of(1), "in order to");
    EXPECT_EQ(pattern_editor_state.current, 1);
    EXPECT_EQ(field_on_row(PATTERN_ROW), "in order to");
}

TEST_F(PatternEditor, DeletingTheFirstShowsTheOneThatFollowed)
{
    fill_three();
    keys({"F3", "Esc"});
    run();
    EXPECT_EQ(phrase_of(pattern_editor_state.current), "in order to");
}

TEST_F(PatternEditor, DeletingTheOnlyEntryClosesTheEditor)
{
    fill(THREE, 1);
    keys({"F3"});
    run();
    EXPECT_EQ(phrase_count(), 0);
    EXPECT_EQ(row_trimmed(PATTERN_ROW), "");
    run();  // opening it again returns at once
}

TEST_F(PatternEditor, SearchAndSearchAgainUntilNotFound)
{
    fill_three();
    keys({"PageDown", "F4"});
    type("lot");
    keys({"Enter"});
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    EXPECT_EQ(pattern_editor_state.current, 0);
    EXPECT_EQ(row_trimmed(25).substr(0, 19), "F1 Change  F2 Add  ") << "the form's bar is back";

    keys({"Esc"});
    run();
    for (const char* again : {"Shift+F4", "Ctrl+F4", "Alt+F4"}) {
        SCOPED_TRACE(again);
        pattern_editor_state.current = 0;
        pattern_editor_state.last_found = 0;
        keys({again});
        EXPECT_THROW(pattern_editor(), ScriptEnded);
        EXPECT_EQ(pattern_editor_state.current, 2);
        EXPECT_EQ(field_on_row(PATTERN_ROW), "very");
        keys({"Esc"});
        run();
    }

    keys({"Shift+F4"});
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    EXPECT_EQ(row_trimmed(PROBLEM_TOP), "Pattern not found");
    EXPECT_EQ(pattern_editor_state.current, 2) << "the current entry stays";
    keys({"Shift+F4"});  // a new opening: Search again still finds nothing after entry 2
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    EXPECT_EQ(row_trimmed(PROBLEM_TOP), "Pattern not found");
    EXPECT_EQ(pattern_editor_state.current, 2);
}

TEST_F(PatternEditor, SearchWithoutAMatchShowsTheMessage)
{
    fill_three();
    keys({"PageDown", "F4"});
    type("nothing like it");
    keys({"Enter"});
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    EXPECT_EQ(row_trimmed(PROBLEM_TOP), "Pattern not found");
    EXPECT_EQ(pattern_editor_state.current, 1);
}

TEST_F(PatternEditor, SearchAgainWithoutASearchDoesNothing)
{
    fill_three();
    keys({"PageDown", "Shift+F4", "Esc"});
    run();
    EXPECT_EQ(pattern_editor_state.current, 1);
}

TEST_F(PatternEditor, SearchPromptKeepsItsTextWithinAnOpening)
{
    fill_three();
    keys({"F4"});
    type("very");
    keys({"Enter", "F4", "Enter"});
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    EXPECT_EQ(pattern_editor_state.current, 2);
    EXPECT_STREQ(pattern_editor_state.search_text, "very");
    keys({"F4"});
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    EXPECT_EQ(row_trimmed(25), "Search pattern:") << "empty again in a new opening";
}

TEST_F(PatternEditor, EscAfterEditsLeavesTheTableUnchanged)
{
    fill_three();
    std::string before = table_text();
    keys({"F6"});
    type("zzz");
    keys({"Down", "F6", "End"});
    type("9");
    keys({"Enter", "Tab", "Esc"});
    run();
    EXPECT_EQ(table_text(), before);
}

TEST_F(PatternEditor, RemembersTheCurrentEntryBetweenOpenings)
{
    fill_three();
    keys({"PageDown", "Esc"});
    run();
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    EXPECT_EQ(field_on_row(PATTERN_ROW), "in order to");
}

TEST_F(PatternEditor, SaveWritesAFileThatLoadsBack)
{
    fill_three();
    keys({"F6"});
    type("at this time");
    keys({"F2", "F5", "Esc"});
    run();
    std::string before = table_text();
    ASSERT_TRUE(dir.exists("tavrel.tvp"));
    ASSERT_EQ(load_phrase_file(), 0);
    EXPECT_EQ(table_text(), before);
}

TEST_F(PatternEditor, SaveFailureAddsItsOwnMessage)
{
    fill_three();
    set_pattern_file(dir.file("missing/tavrel.tvp").c_str());
    keys({"F5", "Esc"});  // the first box is the writer's own
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    EXPECT_EQ(row_trimmed(PROBLEM_TOP), "Error saving phrase file");
    EXPECT_EQ(phrase_count(), 3);
}

TEST_F(PatternEditor, RefusedAddAddsItsOwnMessage)
{
    fill_three();
    keys({"F6"});
    type("1st word");  // a phrase must begin with a letter
    keys({"F2", "Esc"});
    EXPECT_THROW(pattern_editor(), ScriptEnded);
    EXPECT_EQ(row_trimmed(PROBLEM_TOP), "Can't add problem pattern.");
    EXPECT_EQ(row_trimmed(PROBLEM_TOP + 1), "Probably out of memory.");
    EXPECT_EQ(phrase_count(), 3);
}

TEST_F(PatternEditor, AddOrChangeOfAnOverlongLineSaysSoInABoxThatFits)
{
    struct Case {
        const char* key;
        const char* second;  // the editor's own message that follows
    } cases[] = {{"F2", "Can't add problem pattern."}, {"F1", "Can't change problem pattern."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Three full fields and a severity: 124 characters once joined by "|".
        auto fill_the_form = [&] {
            SetUp();
            fill_three();
            keys({"F6"});
            type("abcd efgh ijkl mnop qrst uvwx yzab cdefg");
            keys({"Down", "F6"});
            type(std::string(40, 'd'));
            keys({"Down", "F6"});
            type(std::string(40, 's'));
            keys({c.key});
        };
        fill_the_form();
        EXPECT_THROW(pattern_editor(), ScriptEnded);
        EXPECT_EQ(row_trimmed(PROBLEM_TOP), "The phrase line would be longer than 120 characters.");
        EXPECT_EQ(row_trimmed(PROBLEM_TOP + 1), "");
        EXPECT_EQ(row_trimmed(PROBLEM_TOP + 2), "");
        EXPECT_EQ(row_trimmed(PROBLEM_TOP + 3), std::string(59, ' ') + "Esc Noted");

        fill_the_form();
        keys({"Esc"});
        EXPECT_THROW(pattern_editor(), ScriptEnded);
        EXPECT_EQ(row_trimmed(PROBLEM_TOP), c.second);

        fill_the_form();
        std::string before = table_text();
        keys({"Esc", "Esc", "Esc"});
        run();
        EXPECT_EQ(table_text(), before);
    }
}

}  // namespace
