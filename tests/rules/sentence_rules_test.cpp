// The rules run at a sentence end (final preposition, too many "of"s) and the
// bracket and quotation balance after the last word, on real documents.
#include <gtest/gtest.h>

#include <string>

#include "check/check_driver.h"
#include "config/settings.h"
#include "rules/balance_rules.h"
#include "rules/preposition_rules.h"
#include "rules/rule_harness.h"
#include "rules/word_rules.h"
#include "support/temp_dir.h"
#include "text/document_reader.h"

namespace {

class SentenceRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_recording();
        settings.REPORTING_LEVEL = 9;  // recorded, never shown
    }
    void TearDown() override { stop_recording(); }

    void expect(const char* text, const char* descriptions)
    {
        SCOPED_TRACE(std::string("document: ") + text);
        seen_problems.clear();
        EXPECT_TRUE(run_word_rules(dir, text));
        EXPECT_EQ(seen_descriptions(), descriptions);
        EXPECT_EQ(counters.problems_detected, seen_problems.size());
    }

    TempDir dir;
};

constexpr const char* FINAL = "Last word of sentence is a preposition";
constexpr const char* TOO_MANY = "Too many prepositional phrases";

TEST_F(SentenceRules, FinalPreposition)
{
    const char* ending_in_preposition[] = {
        "Where did it go to.", "What did you put it on?",   "Who did you come with!",
        "What was it about.",  "Where did it lean toward.", "Which door did it go through.",
        "What was it FOR.",
    };
    for (const char* text : ending_in_preposition)
        expect(text, FINAL);
    expect("Where did it go onto.", "");
    expect("It came in and out.", "");
    // No sentence ends at an abbreviation.
    expect("It was at 9 am. Then", "");
}

TEST_F(SentenceRules, FinalPrepositionWords)
{
    EXPECT_TRUE(run_word_rules(dir, "What was it about."));
    ASSERT_EQ(seen_problems.size(), 1u);
    EXPECT_EQ(seen_problems[0].problem, "about. ");
    EXPECT_EQ(seen_problems[0].suggestion, "Rewrite sentence");
}

TEST_F(SentenceRules, TooManyOfsInOneSentence)
{
    expect("The top of the pile of books of mine.", "");
    expect("The top of the pile of books of mine of old.", TOO_MANY);
    // Other prepositions do not count.
    expect("The top in the pile at books by mine on old.", "");
    expect("It is the end of the best of the lot of them of.",
           std::string(FINAL).append(" | ").append(TOO_MANY).c_str());
}

TEST_F(SentenceRules, OfCountStartsAgainAtEverySentenceEnd)
{
    expect("One of two of three of four. Five of six of seven.", "");
    expect("One of two of three of four of five. Six of seven of eight.", TOO_MANY);
    ASSERT_EQ(seen_problems.size(), 1u);
    EXPECT_EQ(seen_problems[0].problem, "--");
}

TEST_F(SentenceRules, PrepositionLimitSetting)
{
    settings.PREPOSITION_LIMIT = 0;
    expect("A cup of tea.", TOO_MANY);
    expect("A cup with tea.", "");
    // Taken as a large unsigned number, a negative limit never fires.
    settings.PREPOSITION_LIMIT = -1;
    expect("One of two of three of four of five of six.", "");
}

TEST_F(SentenceRules, SwitchesOffStillCount)
{
    EXPECT_TRUE(run_word_rules(dir, "One of two of three of four of five to.", [] {
        rule_switches.final_preposition = false;
        rule_switches.prepositional_phrases = false;
    }));
    EXPECT_EQ(seen_descriptions(), "");
    EXPECT_EQ(counters.problems_detected, 2u);
}

TEST(IsPreposition, ComparesTheNormalForm)
{
    struct Case {
        const char* norm;
        bool preposition;
    } cases[] = {{"about", true}, {"within", true}, {"toward", true}, {"towards", false},
                 {"onto", false}, {"o", false},     {"", false},      {"ofs", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.norm);
        Token token{};
        std::snprintf(token.norm, sizeof token.norm, "%s", c.norm);
        EXPECT_EQ(is_preposition(token), c.preposition);
    }
}

class Balance : public SentenceRules {
protected:
    // Reads the whole document, then runs the balance check as the driver does.
    void expect_balance(const char* text, const char* descriptions)
    {
        SCOPED_TRACE(std::string("document: ") + text);
        EXPECT_TRUE(run_word_rules(dir, text));
        seen_problems.clear();
        uint32_t before = counters.problems_detected;
        check_balance();
        EXPECT_EQ(seen_descriptions(), descriptions);
        EXPECT_EQ(counters.problems_detected - before, seen_problems.size());
        for (const SeenProblem& seen : seen_problems)
            EXPECT_EQ(seen.problem, "--");
    }
};

TEST_F(Balance, EachRowInOrder)
{
    expect_balance("Words (here) {and} [there] \"quoted\"", "");
    expect_balance("One (open and three \"marks\" \"",
                   "Unbalanced parenthesis -- Too many '(' | Unbalanced quotation marks");
    expect_balance("Closed) here", "Unbalanced parenthesis -- Too many ')'");
    expect_balance("Closed} here {{", "Unbalanced braces -- Too many '{'");
    expect_balance("Closed}} here {", "Unbalanced braces -- Too many '}'");
    expect_balance("Open [ here", "Unbalanced brackets -- Too many '['");
    expect_balance("Open ] here", "Unbalanced brackets -- Too many ']'");
    expect_balance("a) b} c] \"d",
                   "Unbalanced parenthesis -- Too many ')' | Unbalanced braces -- Too many '}' | "
                   "Unbalanced brackets -- Too many ']' | Unbalanced quotation marks");
    // Order is not looked at, and apostrophes are not quotation marks.
    expect_balance("It's )odd( isn't 'it'", "");
    // Marks in tokens that are not words count too.
    expect_balance("See item (1 here", "Unbalanced parenthesis -- Too many '('");
}

TEST_F(Balance, SuggestionsAndSeverity)
{
    settings.PUNCTUATION_SEVERITY = 7;
    expect_balance("Say \"hi", "Unbalanced quotation marks");
    ASSERT_EQ(seen_problems.size(), 1u);
    EXPECT_EQ(seen_problems[0].suggestion, "Add or delete '\"' as required");
    EXPECT_EQ(seen_problems[0].severity, 7);
}

}  // namespace
