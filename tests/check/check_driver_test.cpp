// The check driver: per-document resets, the token loop's order, and documents
// that cannot be opened or read, run without a screen.
#include <gtest/gtest.h>

#include <string>

#include "check/check_driver.h"
#include "check/document_reader.h"
#include "check/read_state.h"
#include "check/statistics.h"
#include "config/settings.h"
#include "phrases/phrase_table.h"
#include "rules/word_rules.h"
#include "shell/run_mode.h"
#include "check_files.h"

namespace {

class CheckDocument : public ::testing::Test {
protected:
    void SetUp() override {
        reset_check_state(true);
        phrase_table.count = 0;
        rebuild_letter_index();
        run_mode = RUN_LINES;
    }
    void TearDown() override { run_mode = RUN_SCREEN; }
    TempDir dir;
};

TEST_F(CheckDocument, DocumentThatCannotBeOpenedChangesNothing) {
    counters.words = 77;
    counters.problems_detected = 3;
    rule_switches.doubled_word = false;
    testing::internal::CaptureStderr();
    check_document((dir.path() + "/missing.txt").c_str());
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(document_open_failed);
    EXPECT_FALSE(document_read_failed);
    EXPECT_NE(message.find("Error opening"), std::string::npos) << message;
    EXPECT_EQ(counters.words, 77u);
    EXPECT_EQ(counters.problems_detected, 3u);
    EXPECT_FALSE(rule_switches.doubled_word);
}

TEST_F(CheckDocument, ResetsEveryPerDocumentState) {
    set_counters({.words = 50, .sentences = 9, .problems_detected = 4});
    rule_switches.doubled_word = false;
    rule_switches.spelling = false;
    read_state.tallies.paren_balance = 3;
    read_state.tallies.quote_count = 7;
    of_count = 5;
    be_verb_flag = true;
    check_document(dir.add("plain.txt", "We left early. They stayed.").c_str());
    EXPECT_FALSE(document_open_failed);
    EXPECT_EQ(counters.words, 5u);
    EXPECT_EQ(counters.sentences, 2u);
    EXPECT_EQ(counters.passive_sentences, 0u);
    EXPECT_EQ(document_tallies().paren_balance, 0);
    EXPECT_EQ(document_tallies().quote_count, 0u);
    EXPECT_TRUE(rule_switches.doubled_word);
    EXPECT_TRUE(rule_switches.spelling);
    EXPECT_FALSE(document_is_open()) << "the document is closed after the check";
}

TEST_F(CheckDocument, OnlyNonWordsGiveAnEmptyCount) {
    check_document(dir.add("numbers.txt", "1992 2023 [4] 17").c_str());
    EXPECT_FALSE(document_open_failed);
    EXPECT_EQ(counters.words, 0u);
    EXPECT_EQ(counters.sentences, 0u);
    EXPECT_EQ(document_tallies().bracket_balance, 0);
}

TEST_F(CheckDocument, TextWithoutSentenceEndCountsOneSentence) {
    check_document(dir.add("hello.txt", "Hello world").c_str());
    EXPECT_EQ(counters.words, 2u);
    EXPECT_EQ(counters.sentences, 1u);
}

TEST_F(CheckDocument, CountsEachOfAsItIsChecked) {
    // No sentence end, so nothing takes the count back during the check.
    check_document(dir.add("of.txt", "one of two of three").c_str());
    EXPECT_EQ(of_count, 2u);
}

TEST_F(CheckDocument, OfReadAheadBelongsToItsOwnSentence) {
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

TEST_F(CheckDocument, ReadErrorIsReportedNotTakenForTheEnd) {
    testing::internal::CaptureStderr();
    check_document("/proc/self/mem");
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(document_open_failed);
    EXPECT_TRUE(document_read_failed);
    EXPECT_NE(message.find("Error reading"), std::string::npos) << message;
    EXPECT_NE(message.find("/proc/self/mem"), std::string::npos) << message;

    check_document(dir.add("fine.txt", "Fine.").c_str());
    EXPECT_FALSE(document_read_failed);
    EXPECT_EQ(counters.words, 1u);
}

TEST_F(CheckDocument, DocumentReportingNoLengthIsStillRead) {
    // Files under /proc report a length of 0 and still hold text.
    check_document("/proc/self/status");
    EXPECT_FALSE(document_open_failed);
    EXPECT_FALSE(document_read_failed);
    EXPECT_GT(counters.words, 0u);
}

}  // namespace
