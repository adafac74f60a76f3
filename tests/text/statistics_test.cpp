// Word statistics, the reading grade, the overall-style score and the summary text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "config/settings.h"
#include "rules/preposition_rules.h"
#include "text/check_files.h"
#include "text/document_bytes.h"
#include "text/document_reader.h"
#include "text/statistics.h"

namespace {

std::string captured;
int writes = 0;

bool capture(const char* text)
{
    captured += text;
    ++writes;
    return true;
}

bool fail_always(const char*)
{
    ++writes;
    return false;
}

// The summary as lines, split at the separator "\n".
std::vector<std::string> summary_lines()
{
    captured.clear();
    writes = 0;
    write_summary(capture, "\n", '*');
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = captured.find('\n', from)) != std::string::npos; from = at + 1) {
        lines.push_back(captured.substr(from, at - from));
    }
    EXPECT_EQ(from, captured.size()) << "the summary must end with a line end";
    return lines;
}

class Statistics : public ::testing::Test {
protected:
    void SetUp() override { reset_check_state(true); }
    void TearDown() override { close_document(); }
    // Read a whole document through the reader.
    void read_text(const std::string& text)
    {
        open_for_test(dir.add("doc.txt", text));
        read_all_texts();
    }
    TempDir dir;
};

TEST_F(Statistics, CountsWordsSentencesAndSyllables)
{
    read_text("The banana was beautiful. Why? Because.");
    EXPECT_EQ(counters.words, 6u);
    EXPECT_EQ(counters.sentences, 3u);
    // the 1, banana 3, was 1, beautiful 3, why 1, because 3 (one per vowel run)
    EXPECT_EQ(counters.syllables, 12u);
    EXPECT_EQ(counters.complex_words, 3u);
    EXPECT_EQ(counters.small_words, 1u);
}

TEST_F(Statistics, BeVerbMakesTheFollowingSentenceEndPassive)
{
    struct Case {
        const char* text;
        uint32_t sentences;
        uint32_t passive;
    } cases[] = {
        {"It was. We left.", 2, 1},  // the be-verb ends its own sentence
        {"It is done. We left.", 2, 1},
        {"It isn't done. We left.", 2, 0},  // the apostrophe keeps it out of the table
        {"It isnt done.", 1, 1},
        {"We left. They stayed.", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        read_text(c.text);
        EXPECT_EQ(counters.sentences, c.sentences);
        EXPECT_EQ(counters.passive_sentences, c.passive);
    }
}

TEST_F(Statistics, CountsSmallWordsAndNounSuffixes)
{
    read_text("The statement of the nation with an active motive for that movement.");
    EXPECT_EQ(counters.small_words, 7u);   // the, of, the, with, an, for, that
    EXPECT_EQ(counters.suffix_words, 5u);  // statement, nation, active, motive, movement
}

TEST_F(Statistics, OfIsCountedWhenHandedToTheRulesNotWhenRead)
{
    // The words after a sentence end may be read ahead (by a rule or a phrase)
    // while the sentence before it is still being checked: its "of" belongs to
    // the sentence in which the driver hands it over.
    read_text("Think of it. Of course.");
    EXPECT_EQ(of_count, 0u);
    reset_document_check();
    EXPECT_EQ(of_count, 0u);
    count_of_word(make_token("Of"));
    count_of_word(make_token("of"));
    count_of_word(make_token("off"));
    count_of_word(make_token("of."));
    EXPECT_EQ(of_count, 3u);
}

TEST(ReadingGrade, IsTheFogIndexInSinglePrecision)
{
    EXPECT_EQ(reading_grade(600, 30, 60), 12.0f);
    EXPECT_EQ(reading_grade(0, 30, 60), 0.0f);
    EXPECT_EQ(reading_grade(600, 0, 60), 0.0f);
    // Counts past 16 bits are taken whole.
    EXPECT_EQ(reading_grade(100000, 5000, 10000),
              (10000 * 400.0f / 100000 + 100000 * 4.0f / 5000) / 10.0f);
    EXPECT_FLOAT_EQ(reading_grade(480, 25, 36), 10.68f);
}

TEST(ScoreBand, NamesEveryRange)
{
    struct Case {
        int score;
        const char* band;
    } cases[] = {
        {0, "undefined"},     {-5, "very poor"},    {1, "very poor"},  {18, "very poor"},
        {19, "poor"},         {38, "poor"},         {39, "weak"},      {48, "weak"},
        {49, "satisfactory"}, {58, "satisfactory"}, {59, "good"},      {68, "good"},
        {69, "very good"},    {78, "very good"},    {79, "excellent"}, {100, "excellent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_STREQ(score_band(c.score), c.band);
    }
}

class StyleScore : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_settings();
        reset_counters();
    }
    // A document of 200 words, 10 sentences (5 passive), grade 14, 60 small or
    // suffix words and 10 problems: components 50/60, 0.5, 0.4 and 0.5.
    static void mixed_document()
    {
        counters.words = 200;
        counters.sentences = 10;
        counters.passive_sentences = 5;
        counters.complex_words = 30;
        counters.small_words = 50;
        counters.suffix_words = 10;
        counters.problems_detected = 10;
    }
};

TEST_F(StyleScore, WorkedExamples)
{
    // Ideal: active 100%, grade 10.0 on target, 20% small and suffix words, no problems.
    set_counters(
        {.words = 100, .sentences = 5, .complex_words = 5, .small_words = 15, .suffix_words = 5});
    EXPECT_EQ(style_score(), 100);
    EXPECT_STREQ(score_band(style_score()), "excellent");

    // (40 x 50/60 + 20 x 0.5 + 10 x 0.4 + 20 x 0.5) / 90 = 0.637 -> 64.
    mixed_document();
    EXPECT_EQ(style_score(), 64);
    EXPECT_STREQ(score_band(style_score()), "good");

    // Every component at nothing still gives 1 for a document with words.
    set_counters({.words = 100,
                  .sentences = 1,
                  .passive_sentences = 1,
                  .small_words = 50,
                  .problems_detected = 20});
    EXPECT_EQ(style_score(), 1);

    // No words: no score.
    counters = CheckCounters{};
    EXPECT_EQ(style_score(), 0);
    EXPECT_STREQ(score_band(style_score()), "undefined");
}

TEST_F(StyleScore, WordsWithoutSentenceEndCountAsOneSentence)
{
    set_counters({.words = 10, .sentences = 0, .complex_words = 0, .small_words = 2});
    // Taken as one sentence: grade (0 + 40) / 10 = 4.0, six years below the
    // target, so readability 0; (40 + 20 + 0 + 20) / 90 = 0.889 -> 89.
    EXPECT_EQ(style_score(), 89);
}

TEST_F(StyleScore, WeightsChooseWhatCounts)
{
    mixed_document();
    struct Case {
        const char* what;
        float active, economy, readability, diction;
        int score;
    } cases[] = {
        {"only diction", 0, 0, 0, 20, 50},
        {"only readability", 0, 0, 1, 0, 40},
        {"negative counts as nothing", -40, 20, 10, 20, 48},
        {"all zero falls back to the defaults", 0, 0, 0, 0, 64},
        {"not a number falls back", std::numeric_limits<float>::quiet_NaN(), 1, 1, 1, 64},
        {"infinite falls back", std::numeric_limits<float>::infinity(), 1, 1, 1, 64},
        {"huge weights are still a mean", 3e38f, 3e38f, 3e38f, 3e38f, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.ACTIVE_VOICE_WEIGHT = c.active;
        settings.WORD_ECONOMY_WEIGHT = c.economy;
        settings.READABILITY_WEIGHT = c.readability;
        settings.DICTION_WEIGHT = c.diction;
        EXPECT_EQ(style_score(), c.score);
    }
}

TEST_F(StyleScore, ActiveVoiceIsMeasuredAgainstTheLimit)
{
    mixed_document();
    settings.WORD_ECONOMY_WEIGHT = 0;
    settings.READABILITY_WEIGHT = 0;
    settings.DICTION_WEIGHT = 0;
    settings.ACTIVE_VOICE_LIMIT = 50;  // 50% active meets it
    EXPECT_EQ(style_score(), 100);
    settings.ACTIVE_VOICE_LIMIT = 100;
    EXPECT_EQ(style_score(), 50);
    settings.ACTIVE_VOICE_LIMIT = 0;
    EXPECT_EQ(style_score(), 100);
}

class WriteSummary : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_settings();
        reset_counters();
        close_document();
        std::snprintf(document_bytes.name, sizeof document_bytes.name, "%s", "REPORT.TXT");
    }
};

TEST_F(WriteSummary, WritesTheExampleSummary)
{
    set_counters({.words = 480,
                  .sentences = 25,
                  .syllables = 720,
                  .complex_words = 36,
                  .passive_sentences = 7,
                  .problems_detected = 12,
                  .problems_reported = 9});
    int score = style_score();
    char score_line[128];
    std::snprintf(score_line, sizeof score_line,
                  "* The overall-style score for this document is %d%% (%s).", score,
                  score_band(score));
    const std::vector<std::string> expected = {
        "",
        "Finished Checking REPORT.TXT.",
        "",
        "* 12 problems were detected and 9 were reported.",
        "* The document contains 480 words and 25 sentences. On average, each word",
        "  contains 1.5 syllables and each sentence contains 19.2 words.",
        "* 72% of the sentences use the active voice. Use of the active voice in",
        "  this document makes the writing clear and direct.",
        "* On average, the reader must have 10.7 years of schooling to understand the",
        "  document. This writing is within the target reader's level (10.0 years).",
        score_line,
    };
    EXPECT_EQ(summary_lines(), expected);
}

TEST_F(WriteSummary, ActiveShareAndItsSuggestion)
{
    struct Case {
        uint32_t sentences, passive;
        const char* line;
    } cases[] = {
        {10, 3, "* 70% of the sentences use the active voice. Use of the active voice in"},
        {3, 1, "* 67% of the sentences use the active voice. Use of the active voice in"},
        {800, 700, "* 13% of the sentences use the active voice. Suggestion: Rewrite passive"},
        {0, 0, "* 0% of the sentences use the active voice. Suggestion: Rewrite passive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        set_counters({.words = 1000, .sentences = c.sentences, .passive_sentences = c.passive});
        std::vector<std::string> lines = summary_lines();
        ASSERT_GE(lines.size(), 8u);
        EXPECT_EQ(lines[6], c.line);
    }
    set_counters({.words = 100, .sentences = 10, .passive_sentences = 5});
    std::vector<std::string> lines = summary_lines();
    EXPECT_EQ(lines[7], "  sentences in the active voice to raise this number to 60%.");
}

TEST_F(WriteSummary, GradeAgainstTheTargetLevel)
{
    // 400 words, 40 sentences: grade = (complex + 40) / 10.
    struct Case {
        uint32_t complex;
        const char* first;
        const char* second;
    } cases[] = {
        {50, "  document. This writing is within the target reader's level (10.0 years).", ""},
        {70, "  document. This writing is within the target reader's level (10.0 years).", ""},
        {49, "  document. Suggestion: use larger words and longer sentences to raise the",
         "  writing to the target reader's level (10.0 years)."},
        {71, "  document. Suggestion: use smaller words and shorter sentences to lower the",
         "  writing to the target reader's level (10.0 years)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.complex);
        set_counters({.words = 400, .sentences = 40, .complex_words = c.complex});
        std::vector<std::string> lines = summary_lines();
        ASSERT_GE(lines.size(), 11u);
        EXPECT_EQ(lines[9], c.first);
        if (*c.second != '\0') {
            EXPECT_EQ(lines[10], c.second);
        }
    }
}

TEST_F(WriteSummary, EmptyDocumentPrintsZeros)
{
    std::vector<std::string> lines = summary_lines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[4], "* The document contains 0 words and 0 sentences. On average, each word");
    EXPECT_EQ(lines[5], "  contains 0.0 syllables and each sentence contains 0.0 words.");
    EXPECT_EQ(lines[11], "* The overall-style score for this document is 0% (undefined).");
}

TEST_F(WriteSummary, UsesTheSeparatorAndBulletGiven)
{
    captured.clear();
    write_summary(capture, "\r\n", '\x04');
    EXPECT_EQ(captured.rfind("\r\nFinished Checking REPORT.TXT.\r\n\r\n\x04 0 problems", 0), 0u);
}

TEST_F(WriteSummary, StopsAtTheFirstFailedWrite)
{
    writes = 0;
    write_summary(fail_always, "\n", '*');
    EXPECT_EQ(writes, 1);
}

TEST_F(WriteSummary, NameIsNeverAFormat)
{
    std::snprintf(document_bytes.name, sizeof document_bytes.name, "%s", "%s%n%d.txt");
    std::vector<std::string> lines = summary_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Finished Checking %s%n%d.txt.");
}

}  // namespace
