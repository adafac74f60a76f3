// The check driver: per-document resets, the token loop's order, documents that
// cannot be opened or read, and the output record that takes what a check finds,
// run without a screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_match.h"
#include "phrases/phrase_table.h"
#include "report/report_file.h"
#include "rules/balance_rules.h"
#include "rules/preposition_rules.h"
#include "rules/word_rules.h"
#include "screens/progress_display.h"
#include "screens/summary_screen.h"
#include "support/word_loop.h"
#include "text/check_files.h"
#include "text/document_reader.h"
#include "text/problem_words.h"
#include "text/read_state.h"
#include "text/statistics.h"

namespace {

class CheckDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_check_state(true);
        phrase_table.count = 0;
        rebuild_letter_index();
        run_output = &OUTPUT_LINES;
    }
    void TearDown() override { run_output = &OUTPUT_SCREEN; }
    TempDir dir;
};

TEST_F(CheckDocument, DocumentThatCannotBeOpenedChangesNothing)
{
    counters.words = 77;
    counters.problems_detected = 3;
    rule_switches.doubled_word = false;
    testing::internal::CaptureStderr();
    check_document((dir.path() + "/missing.txt").c_str());
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(document_check.open_failed);
    EXPECT_FALSE(document_check.read_failed);
    EXPECT_NE(message.find("Error opening"), std::string::npos) << message;
    EXPECT_EQ(counters.words, 77u);
    EXPECT_EQ(counters.problems_detected, 3u);
    EXPECT_FALSE(rule_switches.doubled_word);
}

TEST_F(CheckDocument, ResetsEveryPerDocumentState)
{
    set_counters({.words = 50, .sentences = 9, .problems_detected = 4});
    rule_switches.doubled_word = false;
    rule_switches.spelling = false;
    read_state.tallies.paren_balance = 3;
    read_state.tallies.quote_count = 7;
    of_count = 5;
    be_verb_flag = true;
    check_document(dir.add("plain.txt", "We left early. They stayed.").c_str());
    EXPECT_FALSE(document_check.open_failed);
    EXPECT_EQ(counters.words, 5u);
    EXPECT_EQ(counters.sentences, 2u);
    EXPECT_EQ(counters.passive_sentences, 0u);
    EXPECT_EQ(document_tallies().paren_balance, 0);
    EXPECT_EQ(document_tallies().quote_count, 0u);
    EXPECT_TRUE(rule_switches.doubled_word);
    EXPECT_TRUE(rule_switches.spelling);
    EXPECT_FALSE(document_is_open()) << "the document is closed after the check";
}

// The one reset that the driver and the tests' fixtures share.
TEST_F(CheckDocument, OneResetMakesEveryModulesPartNew)
{
    document_check = DocumentCheck{true, true};
    set_counters({.words = 50, .sentences = 9, .problems_detected = 4});
    rule_switches.doubled_word = false;
    read_state.tallies.paren_balance = 3;
    of_count = 5;
    be_verb_flag = true;
    add_problem_word(Token{});
    context_words.count = 5;
    context_words.read_position = 2;
    summary_colors = {14, 2};
    settings.CONTEXT_FG_COLOR = 6;
    progress_display.last_shown = 7;
    ASSERT_FALSE(open_document(dir.add("plain.txt", "Plain.").c_str()));
    reset_document_check();
    EXPECT_FALSE(document_check.open_failed);
    EXPECT_FALSE(document_check.read_failed);
    EXPECT_EQ(counters.words, 0u);
    EXPECT_EQ(counters.problems_detected, 0u);
    EXPECT_TRUE(rule_switches.doubled_word);
    EXPECT_EQ(read_state.tallies.paren_balance, 0);
    EXPECT_EQ(of_count, 0u);
    EXPECT_FALSE(be_verb_flag);
    EXPECT_EQ(problem_words.count, 0);
    EXPECT_EQ(context_words.count, 0);
    EXPECT_EQ(context_words.read_position, 0);
    EXPECT_EQ(summary_colors.fg, 6);
    EXPECT_EQ(progress_display.last_shown, -1);
    EXPECT_EQ(std::string(report_file_name()), dir.path() + "/plain.T01");
    close_document();
}

// An output of the test's own: what it was handed, and when it answers Quit.
struct Handed {
    std::vector<std::string> problems;
    std::vector<std::string> messages;
    int summaries;
    int words_found;
    int quit_at;  // the problem (from 1) answered with Quit; 0 for none
};
Handed handed;

bool hand_problem(const ProblemReport& problem, bool& rule_switch)
{
    handed.problems.push_back(problem.description);
    rule_switch = false;  // as Ignore does: this rule stays silent for the document
    return static_cast<int>(handed.problems.size()) != handed.quit_at;
}
void hand_message(const char*, const char* const lines[4]) { handed.messages.push_back(lines[0]); }
void hand_summary() { ++handed.summaries; }
void hand_words() { ++handed.words_found; }

const Output HANDING_OUTPUT{hand_problem, hand_message, hand_summary, hand_words, false};

// A new output is one more record: every problem, message and summary of a check
// reaches it, its answers steer the check, and nothing goes anywhere else.
TEST_F(CheckDocument, TheChosenOutputTakesEverythingACheckFinds)
{
    settings.REPORTING_LEVEL = 0;
    run_output = &HANDING_OUTPUT;
    handed = Handed{};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    check_document(dir.add("doubled.txt", "We saw the the cat. It was was late. (Open").c_str());
    check_document((dir.path() + "/missing.txt").c_str());
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    // Switched off by the first answer, the doubled-word rule says nothing more.
    EXPECT_EQ(handed.problems,
              (std::vector<std::string>{"Doubled word", "Unbalanced parenthesis -- Too many '('"}));
    EXPECT_EQ(handed.messages, std::vector<std::string>{"Error opening"});
    EXPECT_EQ(handed.summaries, 1);
    EXPECT_EQ(handed.words_found, 2);

    handed = Handed{};
    handed.quit_at = 1;
    check_document(dir.add("quit.txt", "We saw the the cat. It was late. (Open").c_str());
    EXPECT_EQ(handed.problems, std::vector<std::string>{"Doubled word"});
    EXPECT_LT(counters.words, 9u) << "Quit ends the check";
    EXPECT_EQ(handed.summaries, 1);
}

TEST_F(CheckDocument, OnlyNonWordsGiveAnEmptyCount)
{
    check_document(dir.add("numbers.txt", "1992 2023 [4] 17").c_str());
    EXPECT_FALSE(document_check.open_failed);
    EXPECT_EQ(counters.words, 0u);
    EXPECT_EQ(counters.sentences, 0u);
    EXPECT_EQ(document_tallies().bracket_balance, 0);
}

TEST_F(CheckDocument, TextWithoutSentenceEndCountsOneSentence)
{
    check_document(dir.add("hello.txt", "Hello world").c_str());
    EXPECT_EQ(counters.words, 2u);
    EXPECT_EQ(counters.sentences, 1u);
}

TEST_F(CheckDocument, CountsEachOfAsItIsChecked)
{
    // No sentence end, so nothing takes the count back during the check.
    check_document(dir.add("of.txt", "one of two of three").c_str());
    EXPECT_EQ(of_count, 2u);
}

TEST_F(CheckDocument, OfReadAheadBelongsToItsOwnSentence)
{
    // The word rules read "Of" ahead while "it." ends the first sentence; each
    // sentence has one "of", so a limit of 1 finds nothing.
    settings.PREPOSITION_LIMIT = 1;
    testing::internal::CaptureStdout();
    check_document(dir.add("ahead.txt", "Think of it. Of course.").c_str());
    std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(counters.problems_detected, 0u) << lines;
    settings.PREPOSITION_LIMIT = 0;
    testing::internal::CaptureStdout();
    check_document(dir.add("ahead.txt", "Think of it. Of course.").c_str());
    lines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(counters.problems_detected, 2u) << lines;
}

TEST_F(CheckDocument, ReadErrorIsReportedNotTakenForTheEnd)
{
    testing::internal::CaptureStderr();
    check_document("/proc/self/mem");
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(document_check.open_failed);
    EXPECT_TRUE(document_check.read_failed);
    EXPECT_NE(message.find("Error reading"), std::string::npos) << message;
    EXPECT_NE(message.find("/proc/self/mem"), std::string::npos) << message;

    check_document(dir.add("fine.txt", "Fine.").c_str());
    EXPECT_FALSE(document_check.read_failed);
    EXPECT_EQ(counters.words, 1u);
}

TEST_F(CheckDocument, DocumentReportingNoLengthIsStillRead)
{
    // Files under /proc report a length of 0 and still hold text.
    check_document("/proc/self/status");
    EXPECT_FALSE(document_check.open_failed);
    EXPECT_FALSE(document_check.read_failed);
    EXPECT_GT(counters.words, 0u);
}

}  // namespace

namespace {

std::vector<std::string>* observed = nullptr;

void observe(RuleId rule, const char* problem, const char* description, const char*, uint16_t)
{
    observed->push_back(std::to_string(rule) + " " + description + " [" + problem + "]");
}

// What a check found: every problem as the observer saw it, and the counts.
struct Found {
    std::vector<std::string> problems;
    uint32_t words;
    uint32_t sentences;
    uint32_t detected;
};

// The words of the open document one by one, each matched against the
// phrases and the word rules by the calls that read the word after it
// themselves and give it back.
void check_each_word_alone()
{
    reset_document_check();
    check_words_one_by_one();
    close_document();
    check_balance();
    end_word_statistics();
}

Found found_by(const std::string& path, bool whole_check)
{
    Found found{};
    observed = &found.problems;
    problem_observer = observe;
    if (whole_check) {
        check_document(path.c_str());
    } else {
        EXPECT_FALSE(open_document(path.c_str()));
        check_each_word_alone();
    }
    problem_observer = nullptr;
    observed = nullptr;
    found.words = counters.words;
    found.sentences = counters.sentences;
    found.detected = counters.problems_detected;
    return found;
}

}  // namespace

// The word loop reads the word after each word once, for the phrases and the
// word rules both, and gives it back only when a report moved the reader: it
// finds what checking each word alone finds, in the same order, with phrases and problems at the
// document's end, before numbers and marks that are no words, after reports, and side by side.
TEST_F(CheckDocument, ReadingTheNextWordOnceFindsWhatEachWordAloneFinds)
{
    set_phrase_messages_quiet(true);
    set_pattern_file(TAVREL_BUILD_DIR "/tavrel.tvp");
    ASSERT_EQ(load_phrase_file(), 0) << phrase_error();
    set_phrase_messages_quiet(false);
    run_output = &HANDING_OUTPUT;  // no output on standard output; every problem answered Ignore
    handed = Handed{};
    const char* texts[] = {
        "We did a lot",
        "We did a lot of",
        "It took a great deal",
        "It took a great deal of time. a lot of it was was spent.",
        "a lot a lot of a lot of a great deal of",
        "They paid a lot 1998 of it, a large number 17 of them.",
        "In the final analysis, the the point is moot.",
        "We saw a lot. of them ran. In the final analysis",
        "\"a lot\" of (a great deal) of it,a lot;a lot",
        "Surely a majority of  -- 42 -- a decision was made.",
        "a",
    };
    std::vector<std::string> documents(std::begin(texts), std::end(texts));
    for (const char* example : {"wordy.txt", "letter.txt", "report.txt"}) {
        std::ifstream in(std::string(TAVREL_SOURCE_DIR) + "/examples/" + example);
        documents.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        ASSERT_FALSE(documents.back().empty()) << example;
    }
    uint32_t detected = 0;
    for (int level : {0, 5}) {
        for (const std::string& text : documents) {
            reset_check_state(true);
            settings.REPORTING_LEVEL = static_cast<int16_t>(level);
            std::string path = dir.add("document.txt", text);
            Found whole = found_by(path, true);
            reset_check_state(true);
            settings.REPORTING_LEVEL = static_cast<int16_t>(level);
            Found alone = found_by(path, false);
            SCOPED_TRACE(text.substr(0, 80) + " at level " + std::to_string(level));
            EXPECT_EQ(whole.problems, alone.problems);
            EXPECT_EQ(whole.words, alone.words);
            EXPECT_EQ(whole.sentences, alone.sentences);
            EXPECT_EQ(whole.detected, alone.detected);
            detected += whole.detected;
        }
    }
    EXPECT_GT(detected, 2 * documents.size()) << "the documents are full of problems";
}
