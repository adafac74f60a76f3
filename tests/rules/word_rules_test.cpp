// The word rules on real documents: which problems each kind of text raises, with
// which words, in which order, and what the switches change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/check_driver.h"
#include "config/settings.h"
#include "report/report_file.h"
#include "rules/rule_harness.h"
#include "rules/word_rules.h"
#include "support/temp_dir.h"
#include "text/document_reader.h"
#include "text/problem_words.h"
#include "text/read_state.h"
#include "text/token_log.h"

namespace {

class WordRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_recording();
        // Every problem is recorded but none is shown, so no dialog waits for keys.
        settings.REPORTING_LEVEL = 9;
    }
    void TearDown() override { stop_recording(); }

    TempDir dir;
};

struct RuleCase {
    const char* text;
    const char* descriptions;   // in the order raised, joined by " | "
    const char* first_problem;  // the words of the first problem, or null
};

void expect_cases(const TempDir& dir, const RuleCase* begin, const RuleCase* end)
{
    for (const RuleCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(std::string("document: ") + c->text);
        seen_problems.clear();
        EXPECT_TRUE(run_word_rules(dir, c->text));
        EXPECT_EQ(seen_descriptions(), c->descriptions);
        EXPECT_EQ(counters.problems_detected, seen_problems.size());
        if (c->first_problem != nullptr && !seen_problems.empty()) {
            EXPECT_EQ(seen_problems[0].problem, c->first_problem);
        }
    }
}

TEST_F(WordRules, DoubledWordAndSmallLetterAfterSentenceEnd)
{
    const RuleCase cases[] = {
        {"We saw the the cat", "Doubled word", "the the "},
        {"The the cat sat", "Doubled word", "The the "},
        {"We saw the, the cat", "", nullptr},
        {"We saw the. the cat", "Sentence starts with small letter", "the. the "},
        {"We saw the 12 the cat", "", nullptr},
        {"We saw the - the cat", "Doubled word", "the the "},
        // The last word has no look-ahead, so nothing pairs it with anything.
        {"It is the end the", "", nullptr},
        {"Stop here now.", "", nullptr},
        {"It ended. (next came", "Sentence starts with small letter", "ended. (next "},
        {"It ended. \"next came", "Sentence starts with small letter", "ended. \"next "},
        {"It ended. (Next came", "", nullptr},
        // With strict words the number is passed over: the look-ahead is "came".
        {"It ended. 12 came", "Sentence starts with small letter", "ended. came "},
        {"We left the U.S. today", "", nullptr},
        {"Ask Prof. smith now", "Sentence starts with small letter", "Prof. smith "},
        {"Why? because", "Sentence starts with small letter", "Why? because "},
    };
    expect_cases(dir, std::begin(cases), std::end(cases));
}

TEST_F(WordRules, NumberIsTheLookAheadWithoutStrictWords)
{
    settings.STRICT_WORDS = 0;
    const RuleCase cases[] = {
        {"We saw the 12 the cat", "", nullptr},
        {"It ended. 12 came", "", nullptr},
        {"We saw 12 12 cats", "Doubled word", "12 12 "},
    };
    expect_cases(dir, std::begin(cases), std::end(cases));
}

TEST_F(WordRules, FormsOfThatIsAndForExample)
{
    const RuleCase cases[] = {
        {"Fruit, i.e., apples", "", nullptr},
        {"Fruit (i.e., apples)", "", nullptr},
        {"Fruit, i.e. apples", "Incorrect form of \"i.e.,\"", "i.e. "},
        {"Fruit, ie apples", "Incorrect form of \"i.e.,\"", "ie "},
        {"Fruit, IE apples", "Incorrect form of \"i.e.,\"", "IE "},
        {"Fruit (ie: apples)", "Incorrect form of \"i.e.,\"", "(ie: "},
        {"Fruit (I.E. apples)", "Incorrect form of \"i.e.,\"", "(I.E. "},
        {"Fruit, e.g., apples", "", nullptr},
        {"Fruit, eg, apples", "Incorrect form of \"e.g.,\"", "eg, "},
        {"Fruit (e.g apples)", "Incorrect form of \"e.g.,\"", "(e.g "},
        {"Fruit (Eg.: apples)", "Incorrect form of \"e.g.,\"", "(Eg.: "},
        // An abbreviation, so the full stop inside does not ask for a space.
        {"Fruit, e.g. apples", "Incorrect form of \"e.g.,\"", "e.g. "},
    };
    expect_cases(dir, std::begin(cases), std::end(cases));
}

TEST_F(WordRules, SpacingAfterPunctuation)
{
    const RuleCase cases[] = {
        {"It was the end.Next we go", "Missing or incorrect spacing", "end.Next "},
        {"Say yes,no or maybe", "Missing or incorrect spacing", "yes,no "},
        {"Is it?Yes it is", "Missing or incorrect spacing", "it?Yes "},
        {"One;two and three:four", "Missing or incorrect spacing | Missing or incorrect spacing",
         "One;two "},
        {"We left the U.S.A. today", "", nullptr},
        {"Then wait!Now go", "", nullptr},
        {"Odd ab.,c here", "", nullptr},
        {"Pi is 3.14 or so", "", nullptr},
    };
    expect_cases(dir, std::begin(cases), std::end(cases));
}

TEST_F(WordRules, PunctuationBesideClosingQuotationMark)
{
    const RuleCase cases[] = {
        {"He said \"yes\". Then left", "Period or comma outside quotation", "\"yes\". "},
        {"He said \"yes\", then left", "Period or comma outside quotation", "\"yes\", "},
        {"He said \"yes.\" Then left", "", nullptr},
        {"The sign read \"stop;\" and more", "Colon or Semicolon inside quotation", "\"stop;\" "},
        {"The sign read \"stop:\" and more", "Colon or Semicolon inside quotation", nullptr},
        {"The sign read \"stop\"; and more", "", nullptr},
        {"He said \"end;\". Then left",
         "Period or comma outside quotation | Colon or Semicolon inside quotation", nullptr},
        // The only quotation mark is the first character, so nothing is looked at.
        {"We read \". Then left", "", nullptr},
    };
    expect_cases(dir, std::begin(cases), std::end(cases));
}

TEST_F(WordRules, ColonInsideQuotationSuggestion)
{
    EXPECT_TRUE(run_word_rules(dir, "The sign read \"stop:\" again"));
    ASSERT_EQ(seen_problems.size(), 1u);
    EXPECT_EQ(seen_problems[0].suggestion, "Move colon or semicolon outside quotation");
    EXPECT_EQ(seen_problems[0].severity, 5);
}

TEST_F(WordRules, BritishAndAmericanSpelling)
{
    const RuleCase cases[] = {
        {"We organise it", "British spelling", "organise "},
        {"Organising it", "British spelling", "Organising "},
        {"It realises that", "British spelling", nullptr},
        {"Otherwise surprise exercise expertise advise revise", "", nullptr},
        {"We realize it", "American spelling", "realize "},
        {"Organizing it", "American spelling", nullptr},
        {"The size and the prize", "", nullptr},
    };
    expect_cases(dir, std::begin(cases), std::end(cases));
}

// Words are tested sixteen characters at a time; marks and letter pairs on
// either side of the sixteenth character count the same.
TEST_F(WordRules, LongWordsAreTestedToTheirEnd)
{
    const RuleCase cases[] = {
        {"Abcdefghijklmn.Next one", "Missing or incorrect spacing", "Abcdefghijklmn.Next "},
        {"Abcdefghijklmno.Next one", "Missing or incorrect spacing", nullptr},
        {"Abcdefghijklmnopqrstu.Next one", "Missing or incorrect spacing", nullptr},
        {"It was abcdefghijklmn. then it ended", "Sentence starts with small letter",
         "abcdefghijklmn. then "},
        {"He said \"abcdefghijkl\". Then left", "Period or comma outside quotation", nullptr},
        {"We departmentalise it", "British spelling", "departmentalise "},
        {"It was incomprehensible. then it ended", "Sentence starts with small letter",
         "incomprehensible. then "},
        {"It was incomprehensibly. then it ended", "Sentence starts with small letter", nullptr},
        {"He said \"fifteenletterwords\". Then left", "Period or comma outside quotation", nullptr},
        {"We institutionalise it", "British spelling", "institutionalise "},
        {"We compartmentalizing it", "American spelling", nullptr},
        {"Uncharacteristically so", "", nullptr},
    };
    expect_cases(dir, std::begin(cases), std::end(cases));
}

struct SpellingCase {
    const char* norm;
    bool british;
    bool american;
};

TEST(SpellingTests, PatternsAndExceptions)
{
    const SpellingCase cases[] = {
        {"organise", true, false},   {"organising", true, false}, {"otherwise", false, false},
        {"surprise", false, false},  {"exercise", false, false},  {"expertise", false, false},
        {"expertises", true, false}, {"advise", false, false},    {"disease", false, false},
        {"rise", false, false},      {"realize", false, true},    {"organizing", false, true},
        {"size", false, false},      {"prize", false, false},     {"capsize", false, true},
        {"apple", false, false},
    };
    for (const SpellingCase& c : cases) {
        SCOPED_TRACE(c.norm);
        Token token{};
        std::snprintf(token.text, sizeof token.text, "%s", c.norm);
        std::snprintf(token.norm, sizeof token.norm, "%s", c.norm);
        EXPECT_EQ(is_british_spelling(token), c.british);
        EXPECT_EQ(is_american_spelling(token), c.american);
    }
}

TEST_F(WordRules, SpellingSwitchOffStopsDetection)
{
    EXPECT_TRUE(
        run_word_rules(dir, "We organise and realize it", [] { rule_switches.spelling = false; }));
    EXPECT_EQ(counters.problems_detected, 0u);
    EXPECT_EQ(seen_descriptions(), "");
}

TEST_F(WordRules, OtherSwitchesOffStillCount)
{
    EXPECT_TRUE(run_word_rules(dir, "the the end.Next ie so \"well\". then. now come of.", [] {
        rule_switches.doubled_word = false;
        rule_switches.spacing = false;
        rule_switches.ie_form = false;
        rule_switches.quote_punctuation = false;
        rule_switches.sentence_capital = false;
        rule_switches.final_preposition = false;
    }));
    EXPECT_EQ(seen_descriptions(), "");
    // Doubled word, spacing, i.e. form, quotation, two small letters, preposition.
    EXPECT_EQ(counters.problems_detected, 7u);
}

TEST_F(WordRules, WordsAfterTheLookAheadAreDeliveredAgain)
{
    // Each word must reach the rules once: two doubled pairs overlap here.
    EXPECT_TRUE(run_word_rules(dir, "go go go now"));
    EXPECT_EQ(seen_descriptions(), "Doubled word | Doubled word");
    ASSERT_EQ(seen_problems.size(), 2u);
    EXPECT_EQ(seen_problems[1].problem, "go go ");
}

// Where the reader stands once the driver has its next word, as the rules and
// the next read see it.
struct WordStop {
    std::string text;
    int64_t position;
    int64_t start;
    int64_t end;
    int64_t tell;
    uint16_t consumed;
    int cursor;
    int16_t paren_balance;
    uint16_t quote_count;
    uint32_t words;
    uint32_t sentences;
    uint32_t problems;

    bool operator==(const WordStop&) const = default;
};

WordStop stop_at(const Token& token)
{
    return WordStop{token.text,
                    token.position,
                    token.start,
                    token.end,
                    tell_position(),
                    read_state.consumed,
                    token_log.cursor,
                    read_state.tallies.paren_balance,
                    read_state.tallies.quote_count,
                    counters.words,
                    counters.sentences,
                    counters.problems_detected};
}

// Each word read again after check_word_rules gave back the one after it.
std::vector<WordStop> stops_reading_again(const TempDir& dir, const char* text)
{
    std::vector<WordStop> stops;
    open_rules_document(dir, text);
    Token token;
    while (read_token(token)) {
        stops.push_back(stop_at(token));
        check_word_rules(token);
    }
    close_document();
    return stops;
}

// Each word taken from check_word_rules_reading_on whenever it keeps it.
std::vector<WordStop> stops_taking_next(const TempDir& dir, const char* text)
{
    std::vector<WordStop> stops;
    open_rules_document(dir, text);
    Token words[2];
    int current = 0;
    bool more = read_token(words[current]);
    while (more) {
        stops.push_back(stop_at(words[current]));
        bool taken = false;
        check_word_rules_reading_on(words[current], words[current ^ 1], taken);
        if (taken)
            current ^= 1;
        else
            more = read_token(words[current]);
    }
    close_document();
    return stops;
}

// A report that reads the words around the problem, as the report file does.
void read_context_on_report(RuleId, const char*, const char*, const char*, uint16_t)
{
    read_context();
}

TEST_F(WordRules, TheWordKeptAfterTheRulesIsTheWordReadAgain)
{
    const char* documents[] = {
        "plain words one after another",
        "words -- with 12 tokens ( that ) are no words",
        "We saw the the cat. the dog ran (away) \"home\" i.e. now",
        "It ended. it began, again;and again. To what it came from.",
        "realise the realize -- it went where it came from. and so on",
        "trailing tokens at the end -- 12 --",
    };
    ProblemObserver observers[] = {nullptr, read_context_on_report};
    for (auto observer : observers) {
        problem_observer = observer;
        for (const char* text : documents) {
            SCOPED_TRACE(std::string(observer ? "reading context: " : "") + text);
            std::vector<WordStop> again = stops_reading_again(dir, text);
            std::vector<WordStop> taken = stops_taking_next(dir, text);
            EXPECT_GT(again.size(), 4u);
            EXPECT_TRUE(again == taken);
        }
    }
}

}  // namespace
