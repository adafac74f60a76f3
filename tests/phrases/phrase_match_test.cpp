// Finding the phrases of the table in a document: read-ahead and rewind, the
// end of the scan, and what is counted, shown and ignored.
#include <string>
#include <utility>
#include <vector>

#include "check/check_driver.h"
#include "config/settings.h"
#include "phrase_fixture.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_match.h"
#include "phrases/string_pool.h"
#include "screens/progress_display.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "text/document_reader.h"
#include "text/problem_words.h"

namespace {

std::vector<std::string> seen;  // "problem text|description|suggestion|severity"

void record(RuleId, const char* problem, const char* description, const char* suggestion,
            uint16_t severity)
{
    seen.push_back(std::string(problem) + "|" + description + "|" + suggestion + "|" +
                   std::to_string(severity));
}

void open_text(const TempDir& dir, const std::string& text)
{
    ASSERT_TRUE(dir.write("doc.txt", text));
    ASSERT_FALSE(open_document(dir.file("doc.txt").c_str()));
    reset_document_check();
}

// Hands every word of the document to the matcher, as the check driver does.
// Returns false when the matcher answered Quit; words lists the words read.
bool check_text(const TempDir& dir, const std::string& text,
                std::vector<std::string>* words = nullptr)
{
    open_text(dir, text);
    Token token;
    bool go_on = true;
    while (go_on && read_token(token)) {
        if (words)
            words->push_back(token.text);
        go_on = match_phrases(token);
    }
    close_document();
    return go_on;
}

// check_text as the check driver reads: the word after each word read first
// and handed to the matcher with it, which leaves the reader just after it.
bool check_text_reading_next(const TempDir& dir, const std::string& text)
{
    open_text(dir, text);
    Token words[2];
    Token* token = &words[0];
    Token* next = &words[1];
    bool go_on = true;
    bool more = read_token(*token);
    while (go_on && more) {
        bool found = read_token(*next);
        int64_t after = tell_position();
        go_on = match_phrases_before(*token, *next, found);
        EXPECT_EQ(tell_position(), after) << "after " << token->text;
        std::swap(token, next);
        more = found;
    }
    close_document();
    return go_on;
}

}  // namespace

class MatchPhrases : public PhraseTest {
protected:
    TempDir dir;
    void SetUp() override
    {
        PhraseTest::SetUp();
        settings.REPORTING_LEVEL = 30000;  // nothing shown: the observer sees every problem
        seen.clear();
        problem_observer = record;
    }
    void TearDown() override
    {
        problem_observer = nullptr;
        PhraseTest::TearDown();
    }
};

TEST_F(MatchPhrases, ReportsEachPhraseFoundWithItsWords)
{
    struct Case {
        const char* name;
        std::vector<const char*> table;
        const char* text;
        std::vector<std::string> problems;
    } cases[] = {
        {"capitals and a full stop",
         {"a lot|^W|many|3"},
         "He ate A LOT.",
         {"A LOT. |Wordy|many|3"}},
        {"second word differs", {"a lot|x|y|1", "a while|x|y|2"}, "a lot", {"a lot |x|y|1"}},
        {"shorter phrase first",
         {"a lot|x|y|1", "a lot of|x|y|2"},
         "a lot of",
         {"a lot |x|y|1", "a lot of |x|y|2"}},
        {"a sentence end between", {"a lot|x|y|1"}, "a. Lot", {"a. Lot |x|y|1"}},
        {"a hyphen separates", {"well known|x|y|1"}, "a well-known man", {"well known |x|y|1"}},
        {"a phrase word with a hyphen", {"well-known|x|y|1"}, "a well-known man", {}},
        {"wildcards", {"colo*r|^B|color|5"}, "The colour.", {"colour. |British spelling|color|5"}},
        {"beyond the end", {"a lot of|x|y|1"}, "so a lot", {}},
        {"a number has no candidate", {"a|x|y|1"}, "1984 42", {}},
        {"twice in the text", {"a lot|x|y|1"}, "a lot, a lot", {"a lot, |x|y|1", "a lot |x|y|1"}},
        {"eight words",
         {"one two three four five six seven eight|x|y|1"},
         "zero one two three four five six seven eight nine",
         {"one two three four five six seven eight |x|y|1"}},
        {"eight words, the last missing",
         {"one two three four five six seven eight|x|y|1"},
         "one two three four five six seven",
         {}},
        // The scan ends at the first entry whose first word fails, though a later one fits.
        {"scan ends early", {"ab*|x|y|1", "abc|x|y|2", "abd|x|y|3"}, "abd", {"abd |x|y|1"}},
        // No entry of the run of "the" takes "thing", but the next first word may open.
        {"a wildcard first word after a run",
         {"the same|x|y|1", "the?? thing|x|y|2"},
         "the thing, the same",
         {"the thing, |x|y|2", "the same |x|y|1"}},
        {"a run with no second word that fits",
         {"the same|x|y|1", "the very|x|y|2", "then|x|y|3"},
         "the thing then",
         {"then |x|y|3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const char* line : c.table)
            fill_table({line});
        std::vector<std::string> words;
        EXPECT_TRUE(check_text(dir, c.text, &words));
        EXPECT_EQ(seen, c.problems);
        EXPECT_EQ(counters.problems_detected, c.problems.size());
        EXPECT_EQ(counters.problems_reported, 0u);
        // Whatever was read ahead, the driver still meets every word once, in order.
        open_text(dir, c.text);
        std::vector<std::string> plain;
        Token token;
        while (read_token(token))
            plain.push_back(token.text);
        close_document();
        EXPECT_EQ(words, plain);
        // The matcher handed the word after each word finds the same.
        seen.clear();
        EXPECT_TRUE(check_text_reading_next(dir, c.text));
        EXPECT_EQ(seen, c.problems);
    }
}

// Phrases of UTF-8 (case folded when loaded) against documents read as UTF-8
// and as code page 437: the letter index holds the phrases that begin beyond
// ASCII, and "?" stands for one character however many bytes it takes.
TEST_F(MatchPhrases, Utf8PhrasesMatchInDocumentsReadAsUtf8)
{
    struct Case {
        const char* name;
        std::vector<const char*> table;
        int encoding;
        const char* text;
        std::vector<std::string> problems;
    } cases[] = {
        {"accented words",
         {"d\xC3\xA9j\xC3\xA0 vu|Clich\xC3\xA9|Say it plainly|4"},
         ENCODING_UTF8,
         "It was D\xC3\xA9J\xC3\x80 VU again.",
         {"D\xC3\xA9J\xC3\x80 VU |Clich\xC3\xA9|Say it plainly|4"}},
        {"a first letter beyond ASCII, among ASCII phrases",
         {"a lot|x|y|1", "zebra|x|y|1", "\xC3\xA9lan vital|x|y|2",
          "\xD0\xB4\xD0\xBE\xD0\xBC|x|y|3"},
         ENCODING_UTF8,
         "Un \xC3\x89lan vital, a lot, \xD0\x94\xD0\x9E\xD0\x9C.",
         {"\xC3\x89lan vital, |x|y|2", "a lot, |x|y|1", "\xD0\x94\xD0\x9E\xD0\x9C. |x|y|3"}},
        {"full case folding",
         {"stra\xC3\x9F"
          "e|x|y|1"},
         ENCODING_UTF8,
         "STRASSE",
         {"STRASSE |x|y|1"}},
        {"a wildcard for one character",
         {"na?ve|x|y|1"},
         ENCODING_UTF8,
         "na\xC3\xAFve naive na\xC3\xAF\xC3\xAFve",
         {"na\xC3\xAFve |x|y|1", "naive |x|y|1"}},
        {"a wildcard for one character or none at the end",
         {"caf?|x|y|1"},
         ENCODING_UTF8,
         "caf\xC3\xA9 caf caf\xC3\xA9s",
         {"caf\xC3\xA9 |x|y|1", "caf |x|y|1"}},
        {"code page 437 keeps the classic matching",
         {"d\xC3\xA9j\xC3\xA0 vu|x|y|1", "caf|x|y|2"},
         ENCODING_CP437,
         "D\xC3\xA9J\xC3\x80 VU caf\xC3\xA9",
         {"caf |x|y|2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        settings.ENCODING = static_cast<int16_t>(c.encoding);
        for (const char* line : c.table)
            fill_table({line});
        EXPECT_TRUE(check_text(dir, c.text));
        EXPECT_EQ(seen, c.problems);
    }
}

TEST_F(MatchPhrases, LeavesTheReaderJustAfterTheCurrentWord)
{
    fill_table({"one two three four five six seven eight|x|y|1", "one two x|x|y|1"});
    open_text(dir, "one two three four five six seven eight nine");
    Token token;
    ASSERT_TRUE(read_token(token));
    EXPECT_TRUE(match_phrases(token));
    EXPECT_EQ(seen.size(), 1u);
    Token next;
    ASSERT_TRUE(read_token(next));
    EXPECT_STREQ(next.text, "two");
    EXPECT_EQ(problem_words.count, 0);
    close_document();
}

using FirstCandidate = PhraseTest;

TEST_F(FirstCandidate, StartsAtTheFirstLetterOfTheRawText)
{
    fill_table({"a lot|x|y|1", "bad|x|y|1", "bed|x|y|1", "c*|x|y|1"});
    struct Case {
        const char* text;
        const char* norm;
        int candidate;
    } cases[] = {
        {"bed", "bed", 2},  {"\"Bad", "bad", 1}, {"1984", "", -1}, {"zoo", "zoo", -1},
        {"bud", "bud", -1}, {"cat", "cat", 3},   {"(a", "a", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Token token = {};
        std::snprintf(token.text, sizeof token.text, "%s", c.text);
        std::snprintf(token.norm, sizeof token.norm, "%s", c.norm);
        EXPECT_EQ(first_candidate(token), c.candidate);
    }
}

class MatchPhrasesOnScreen : public ScreenFixture {
protected:
    TempDir dir;
    void SetUp() override
    {
        ScreenFixture::SetUp();
        reset_string_pool();
        phrase_table.count = 0;
        rebuild_letter_index();
    }
};

TEST_F(MatchPhrasesOnScreen, IgnoredPhraseIsCountedButNotShownUntilTheNextDocument)
{
    fill_table({"a lot|^W|many|5"});
    keys({"F4", "F1"});  // Ignore, then Continue, at the first "a lot"
    EXPECT_TRUE(check_text(dir, "a lot and a lot and a lot"));
    EXPECT_EQ(counters.problems_detected, 3u);
    EXPECT_EQ(counters.problems_reported, 1u);
    EXPECT_EQ(phrase_table.entries[0].ignored, 1);
    EXPECT_EQ(keys_left(), 0u);
    keys({"F1", "F1"});
    EXPECT_TRUE(check_text(dir, "a lot, a lot"));
    EXPECT_EQ(counters.problems_reported, 2u);
}

TEST_F(MatchPhrasesOnScreen, SeverityBelowTheLevelIsCountedNotShown)
{
    settings.REPORTING_LEVEL = 5;
    fill_table({"a lot|^W|many|4", "a lot of|^W|many|5"});
    keys({"F1"});
    EXPECT_TRUE(check_text(dir, "a lot of"));
    EXPECT_EQ(counters.problems_detected, 2u);
    EXPECT_EQ(counters.problems_reported, 1u);
}

TEST_F(MatchPhrasesOnScreen, QuitStopsTryingFurtherPhrases)
{
    fill_table({"a lot|^W|many|5", "a lot of|^W|many|5"});
    keys({"Esc"});
    EXPECT_FALSE(check_text(dir, "a lot of"));
    EXPECT_EQ(counters.problems_detected, 1u);
    EXPECT_EQ(counters.problems_reported, 1u);
    EXPECT_EQ(problem_words.count, 0);
}
