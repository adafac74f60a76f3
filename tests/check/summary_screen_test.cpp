// The summary screen: its text in the text window, the key bar, and batch runs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "check/check_driver.h"
#include "check/document_reader.h"
#include "check/statistics.h"
#include "check/summary_screen.h"
#include "config/settings.h"
#include "shell/run_mode.h"
#include "support/screen_fixture.h"
#include "ui/backend_memory.h"
#include "ui/console.h"
#include "ui/windows.h"
#include "report/report_file.h"
#include "check_files.h"

namespace {

constexpr int TEXT_TOP = 3;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ShowSummary : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        close_document();
        std::snprintf(reader.name, sizeof reader.name, "%s", "notes.txt");
        reset_counters();
    }
    void TearDown() override {
        run_mode = RUN_SCREEN;
        ScreenFixture::TearDown();
    }
};

TEST_F(ShowSummary, WritesTheSummaryInTheTextWindowUntilDone) {
    set_counters({.words = 480, .sentences = 25, .syllables = 720, .complex_words = 36,
                             .passive_sentences = 7, .problems_detected = 12,
                             .problems_reported = 9});
    summary_colors = {14, 2};
    keys({"Esc"});
    show_summary();
    EXPECT_EQ(keys_left(), 0u);
    EXPECT_EQ(row_trimmed(TEXT_TOP), "");
    EXPECT_EQ(row_trimmed(TEXT_TOP + 1), "Finished Checking notes.txt.");
    EXPECT_EQ(char_at(1, TEXT_TOP + 3), 4);
    EXPECT_EQ(row_trimmed(TEXT_TOP + 3).substr(1),
              " 12 problems were detected and 9 were reported.");
    EXPECT_EQ(row_trimmed(TEXT_TOP + 5),
              "  contains 1.5 syllables and each sentence contains 19.2 words.");
    EXPECT_EQ(fg_at(1, TEXT_TOP + 1), 14);
    EXPECT_EQ(bg_at(1, TEXT_TOP + 1), 2);
    std::string bar = row_text(SCREEN_ROWS);
    size_t save = bar.find("Save");
    size_t print = bar.find("Print");
    size_t done = bar.find("Done");
    ASSERT_NE(save, std::string::npos) << bar;
    ASSERT_NE(print, std::string::npos) << bar;
    ASSERT_NE(done, std::string::npos) << bar;
    EXPECT_LT(save, print);
    EXPECT_LT(print, done);
}

TEST_F(ShowSummary, SavesAndPrintsWhileItStays) {
    DocumentDir dir;
    std::string doc = dir.write("notes.txt", "Three words here.");
    ASSERT_FALSE(open_document(doc.c_str()));
    close_document();
    prepare_report_name();
    reset_printer_header();
    const std::string printed = dir.path() + "/printer.out";
    std::snprintf(settings.PRINTER, sizeof settings.PRINTER, "%s", printed.c_str());
    set_counters({.words = 3, .sentences = 1});
    keys({"F2", "F3", "F2", "Esc"});
    show_summary();
    finish_printing();
    EXPECT_EQ(keys_left(), 0u);
    EXPECT_EQ(row_trimmed(TEXT_TOP + 1), "Finished Checking " + doc + ".");

    const std::string line = "* The document contains 3 words and 1 sentences. On average, each word\n";
    auto count = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    std::string saved = read_file(dir.path() + "/notes.T01");
    std::string print = read_file(printed);
    EXPECT_EQ(count(saved, line), 2) << saved;
    EXPECT_EQ(count(print, line), 1) << print;
    EXPECT_EQ(count(saved, "\nFinished Checking " + doc + ".\n"), 2) << saved;
}

TEST_F(ShowSummary, WordsWithoutSentenceEndBecomeOneSentence) {
    counters.words = 2;
    keys({"Esc"});
    show_summary();
    EXPECT_EQ(counters.sentences, 1u);
    EXPECT_EQ(row_trimmed(TEXT_TOP + 4).substr(1),
              " The document contains 2 words and 1 sentences. On average, each word");
}

TEST_F(ShowSummary, ControlCharactersOfTheNameDoNotMoveTheCursor) {
    std::snprintf(reader.name, sizeof reader.name, "%s", "odd\nna\rme\a caf\xC3\xA9.txt");
    keys({"Esc"});
    show_summary();
    // Each control byte stands as its glyph; the UTF-8 e-acute as the grid's own (0x82).
    EXPECT_EQ(row_trimmed(TEXT_TOP + 1), "Finished Checking odd\nna\rme\a caf\x82.txt.");
    EXPECT_EQ(row_trimmed(TEXT_TOP + 2), "");
    EXPECT_EQ(memory_backend_bells(), 0);
}

TEST_F(ShowSummary, BatchRunsReadNoKeys) {
    for (RunMode mode : {RUN_BATCH, RUN_LINES}) {
        SCOPED_TRACE(mode);
        run_mode = mode;
        set_counters({.words = 4});
        show_summary();  // a key read would throw: the script is empty
        EXPECT_EQ(counters.sentences, 1u);
        EXPECT_EQ(row_trimmed(TEXT_TOP + 1), "");
    }
}

}  // namespace
