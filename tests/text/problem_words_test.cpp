// The list of problem words, the problem text, and the decision in report_problem
// whether a problem is shown (level, severity, spelling preference), checked on
// the memory screen: a shown problem waits for a key, a passed-over one does not.
#include <gtest/gtest.h>

#include <string>

#include "check/check_driver.h"
#include "config/settings.h"
#include "screens/progress_display.h"
#include "support/screen_fixture.h"
#include "text/document_reader.h"
#include "text/problem_words.h"
#include "ui/backend_memory.h"

namespace {

Token make_token(const char* text, int64_t position)
{
    Token token{};
    token.position = position;
    token.start = position;
    std::snprintf(token.text, sizeof token.text, "%s", text);
    std::snprintf(token.norm, sizeof token.norm, "%s", text);
    return token;
}

class ProblemWordsList : public ::testing::Test {
protected:
    void SetUp() override { clear_problem_words(); }
    void TearDown() override { clear_problem_words(); }
};

TEST_F(ProblemWordsList, NinthWordIsDropped)
{
    const char* words[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    for (int i = 0; i < 9; ++i)
        add_problem_word(make_token(words[i], i * 10));
    EXPECT_EQ(problem_words.count, 8);
    EXPECT_STREQ(problem_words.words[7].text, "eight");
    EXPECT_STREQ(problem_text(), "one two three four five six seven eight ");
}

TEST_F(ProblemWordsList, ProblemTextOfEmptyAndDoubledList)
{
    EXPECT_STREQ(problem_text(), "");
    add_problem_word(make_token("the", 0));
    add_problem_word(make_token("the", 4));
    EXPECT_STREQ(problem_text(), "the the ");
    clear_problem_words();
    EXPECT_STREQ(problem_text(), "");
}

TEST_F(ProblemWordsList, EightLongestWordsAreNotCut)
{
    std::string longest(TOKEN_TEXT_MAX, 'x');
    std::string expected;
    for (int i = 0; i < 8; ++i) {
        longest[0] = static_cast<char>('a' + i);
        add_problem_word(make_token(longest.c_str(), i * 40));
        expected += longest + " ";
    }
    EXPECT_EQ(std::string(problem_text()), expected);
    EXPECT_EQ(expected.size(), 8u * 40u);
}

class ReportProblem : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        reset_document_check();
    }
    void TearDown() override
    {
        clear_problem_words();
        ScreenFixture::TearDown();
    }

    // Reports one problem; a shown one is answered with F1. Returns whether it
    // was shown, judged by the count and by the key being read.
    bool shown(const char* description, uint16_t severity)
    {
        uint32_t before = counters.problems_reported;
        keys({"F1"});
        bool rule_switch = false;
        EXPECT_TRUE(
            report_problem(RULE_PHRASE, "--", description, "Do better", severity, rule_switch));
        EXPECT_TRUE(rule_switch);
        bool read = keys_left() == 0;
        bool counted = counters.problems_reported == before + 1;
        EXPECT_EQ(read, counted);
        if (!read)
            memory_backend_reset(true);  // drop the unread F1
        return counted;
    }
};

TEST_F(ReportProblem, ReportingLevelAgainstSeverity)
{
    struct Case {
        int16_t level;
        uint16_t severity;
        bool shown;
    } cases[] = {
        {5, 5, true},  {5, 4, false}, {5, 9, true},  {0, 0, true},
        {9, 8, false}, {9, 9, true},  {1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " severity " +
                     std::to_string(c.severity));
        settings.REPORTING_LEVEL = c.level;
        EXPECT_EQ(shown("Doubled word", c.severity), c.shown);
    }
}

TEST_F(ReportProblem, NegativeSeveritySettingIsShownAtEveryLevel)
{
    settings.WORD_USAGE_SEVERITY = -1;
    for (int16_t level = 0; level <= 9; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        settings.REPORTING_LEVEL = level;
        EXPECT_TRUE(shown("Doubled word", word_usage_severity()));
    }
}

TEST_F(ReportProblem, SpellingPreferencePassesOverThePreferredSpelling)
{
    struct Case {
        int16_t preference;
        const char* description;
        bool shown;
    } cases[] = {
        {0, "British spelling", true},   {0, "American spelling", false},
        {0, "AMERICAN SPELLING", false}, {0, "American spelling!", true},
        {1, "american spelling", true},  {1, "British Spelling", false},
        {1, "Doubled word", true},       {0, "Doubled word", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.description) + " preference " + std::to_string(c.preference));
        settings.SPELLING_PREFERENCE = c.preference;
        EXPECT_EQ(shown(c.description, 5), c.shown);
    }
}

TEST_F(ReportProblem, PassedOverProblemIsStillHighlighted)
{
    settings.REPORTING_LEVEL = 9;
    Token plain = make_token("We", 0);
    show_word(plain);
    add_problem_word(make_token("the", 3));
    add_problem_word(make_token("the", 7));
    bool rule_switch = true;
    EXPECT_TRUE(report_problem(RULE_DOUBLED_WORD, problem_text(), "Doubled word", "Delete one word",
                               5, rule_switch));
    EXPECT_EQ(counters.problems_reported, 0u);
    // The text window starts on row 3: "We the the ", the problem words bright.
    EXPECT_EQ(row_trimmed(3), "We the the");
    ColorPair text = context_colors();
    EXPECT_EQ(fg_at(1, 3), text.fg);
    EXPECT_EQ(fg_at(4, 3), text.fg + 8);
    EXPECT_EQ(fg_at(8, 3), text.fg + 8);
    EXPECT_EQ(bg_at(8, 3), text.bg);
}

}  // namespace
