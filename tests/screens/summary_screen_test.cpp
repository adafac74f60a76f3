// The summary screen: its text in the text window, the key bar, and batch runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "report/report_file.h"
#include "screens/summary_screen.h"
#include "support/files.h"
#include "support/screen_fixture.h"
#include "text/check_files.h"
#include "text/document_bytes.h"
#include "text/document_reader.h"
#include "text/statistics.h"
#include "ui/backend_memory.h"
#include "ui/console.h"
#include "ui/windows.h"

namespace {

// Fills the counters and the document name by hand, scripts the keys, runs show_summary and reads
// the drawn rows back from the screen in memory. TEXT_TOP is the window's first row, counted from
// 1, and every row check is an offset from it: the heading stands at +1 and the first bullet at
// +3. Counters, name and keys must be set before show_summary, which returns once the script's Esc
// is read. The state is global, so the fixture sets it anew around each test. Batch outputs are
// run through the same call and must leave the window empty.
constexpr int TEXT_TOP = 3;

class ShowSummary : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        close_document();
        // Most tests open no document, so the name that the heading shows is put straight into the
        // global buffer.
        std::snprintf(document_bytes.name, sizeof document_bytes.name, "%s", "notes.txt");
        reset_counters();
    }
    void TearDown() override
    {
        // BatchRunsReadNoKeys changes this global pointer; left so, later screen tests would run
        // in a batch mode.
        run_output = &OUTPUT_SCREEN;
        ScreenFixture::TearDown();
    }
};

TEST_F(ShowSummary, WritesTheSummaryInTheTextWindowUntilDone)
{
    // Chosen for exact averages: 720 / 480 = 1.5 syllables a word and 480 / 25 = 19.2 words a
    // sentence.
    set_counters({.words = 480,
                  .sentences = 25,
                  .syllables = 720,
                  .complex_words = 36,
                  .passive_sentences = 7,
                  .problems_detected = 12,
                  .problems_reported = 9});
    summary_colors = {14, 2};
    keys({"Esc"});
    show_summary();
    // No key is left over, so it was the summary that took the Esc.
    EXPECT_EQ(keys_left(), 0u);
    EXPECT_EQ(row_trimmed(TEXT_TOP), "");
    EXPECT_EQ(row_trimmed(TEXT_TOP + 1), "Finished Checking notes.txt.");
    // The bullet is the character with code 4; the text checks skip it with substr(1).
    EXPECT_EQ(char_at(1, TEXT_TOP + 3), 4);
    EXPECT_EQ(row_trimmed(TEXT_TOP + 3).substr(1),
              " 12 problems were detected and 9 were reported.");
    EXPECT_EQ(row_trimmed(TEXT_TOP + 5),
              "  contains 1.5 syllables and each sentence contains 19.2 words.");
    EXPECT_EQ(fg_at(1, TEXT_TOP + 1), 14);
    EXPECT_EQ(bg_at(1, TEXT_TOP + 1), 2);
    // The key bar is the last screen row; only the order of its labels is checked, not their
    // columns.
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

TEST_F(ShowSummary, SavesAndPrintsWhileItStays)
{
    TempDir dir;
    std::string doc = dir.add("notes.txt", "Three words here.");
    // Opening returns false on success. The document is closed again at once, yet its full path
    // stays as the name that the heading and the saved text show.
    ASSERT_FALSE(open_document(doc.c_str()));
    close_document();
    reset_document_check();
    const std::string printed = dir.path() + "/printer.out";
    std::snprintf(settings.PRINTER, sizeof settings.PRINTER, "%s", printed.c_str());
    set_counters({.words = 3, .sentences = 1});
    // Two saves with one print between them: the saved file must hold the summary twice, the
    // printed one once, and the summary must stay up until Esc.
    keys({"F2", "F3", "F2", "Esc"});
    show_summary();
    // Printing has to be finished before the printer file is read below.
    finish_printing();
    EXPECT_EQ(keys_left(), 0u);
    EXPECT_EQ(row_trimmed(TEXT_TOP + 1), "Finished Checking " + doc + ".");

    const std::string line =
        "* The document contains 3 words and 1 sentences. On average, each word\n";
    auto count = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    std::string saved = file_bytes(dir.path() + "/notes.T01");
    std::string print = file_bytes(printed);
    EXPECT_EQ(count(saved, line), 2) << saved;
    EXPECT_EQ(count(print, line), 1) << print;
    EXPECT_EQ(count(saved, "\nFinished Checking " + doc + ".\n"), 2) << saved;
}

TEST_F(ShowSummary, WordsWithoutSentenceEndBecomeOneSentence)
{
    TempDir dir;
    // No key is scripted: the check ends waiting at its summary, which stays drawn.
    EXPECT_THROW(check_document(dir.add("notes.txt", "Hello world").c_str()), ScriptEnded);
    // The exception cuts check_document short, so the document is closed here. The counters and
    // the drawn rows are still there to be checked.
    close_document();
    EXPECT_EQ(counters.sentences, 1u);
    EXPECT_EQ(row_trimmed(TEXT_TOP + 4).substr(1),
              " The document contains 2 words and 1 sentences. On average, each word");
}

TEST_F(ShowSummary, ControlCharactersOfTheNameDoNotMoveTheCursor)
{
    std::snprintf(document_bytes.name, sizeof document_bytes.name, "%s",
                  "odd\nna\rme\a caf\xC3\xA9.txt");
    keys({"Esc"});
    show_summary();
    // Each control byte stands as its glyph; the UTF-8 e-acute as the grid's own (0x82).
    EXPECT_EQ(row_trimmed(TEXT_TOP + 1), "Finished Checking odd\nna\rme\a caf\x82.txt.");
    // A line feed obeyed as a control would have carried the rest of the name to this row, and an
    // obeyed \a would have rung the bell counted below.
    EXPECT_EQ(row_trimmed(TEXT_TOP + 2), "");
    EXPECT_EQ(memory_backend_bells(), 0);
}

// The summary of examples/letter.txt (its counts with the default phrases and
// settings) stands on screen with the lines as written, as it always has.
TEST_F(ShowSummary, LetterSummaryKeepsItsLayout)
{
    std::snprintf(document_bytes.name, sizeof document_bytes.name, "%s", "examples/letter.txt");
    // 164 / 123 gives 1.3 syllables, 123 / 9 gives 13.7 words, and 5 of 9 sentences without the
    // passive give 56%.
    set_counters({.words = 123,
                  .sentences = 9,
                  .syllables = 164,
                  .complex_words = 7,
                  .passive_sentences = 4,
                  .small_words = 36,
                  .problems_detected = 14,
                  .problems_reported = 12});
    keys({"Esc"});
    show_summary();
    // One entry for each row from TEXT_TOP to TEXT_TOP + 13; the empty ones at the end prove that
    // nothing is drawn below the last bullet.
    const std::string rows[] = {
        "",
        "Finished Checking examples/letter.txt.",
        "",
        "\x04 14 problems were detected and 12 were reported.",
        "\x04 The document contains 123 words and 9 sentences. On average, each word",
        "  contains 1.3 syllables and each sentence contains 13.7 words.",
        "\x04 56% of the sentences use the active voice. Suggestion: Rewrite passive",
        "  sentences in the active voice to raise this number to 60%.",
        "\x04 On average, the reader must have 7.7 years of schooling to understand the",
        "  document. Suggestion: use larger words and longer sentences to raise the",
        "  writing to the target reader's level (10.0 years).",
        "\x04 The overall-style score for this document is 62% (good).",
        "",
        "",
    };
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(row_trimmed(TEXT_TOP + i), rows[i]) << "row " << i;
}

// The words of a text, split at blanks and line ends.
std::vector<std::string> words_of(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    // The added blank ends the last word, which would otherwise never be stored. Runs of blanks
    // give no empty words, so indents and row breaks do not matter in a comparison.
    for (char c : text + " ") {
        if (c != ' ' && c != '\n') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// keep_text receives nothing but a piece of text, so the pieces gather in this global, which must
// be cleared before each case.
std::string summary_text;

bool keep_text(const char* text)
{
    summary_text += text;
    return true;
}

// Long counts: every bullet's text within the window, broken only between words,
// each later row indented by two blanks, no empty row. A row that the text fills
// exactly is followed straight by the next one.
TEST_F(ShowSummary, LongCountsAreWrappedAtWordBoundariesWithinTheWindow)
{
    // The largest 32-bit count, ten digits long.
    const uint32_t most = 4294967295u;
    // The last case gives "The document contains 123456 words and 654321 sentences. On average,
    // each word", which is 78 characters, or 80 with the bullet and its blank.
    const CounterValues cases[] = {
        {.words = most,
         .sentences = most,
         .syllables = most,
         .complex_words = most,
         .passive_sentences = most,
         .problems_detected = most,
         .problems_reported = most},
        {.words = most, .sentences = 1, .complex_words = most, .problems_detected = most},
        {.words = 1, .sentences = 1, .syllables = most},
        {.words = 123456, .sentences = 654321, .syllables = 1},  // a row of exactly 80
    };
    settings.ACTIVE_VOICE_LIMIT = 32767;  // the longer text
    for (const CounterValues& c : cases) {
        SCOPED_TRACE(c.words);
        set_counters(c);
        summary_text.clear();
        // The same bullet character as on the screen, so that both texts can be split at it and
        // compared bullet by bullet.
        write_summary(keep_text, "\n", '\x04');
        std::vector<std::string> bullets;  // the text of each bullet as the report has it
        size_t first = summary_text.find('\x04');
        ASSERT_NE(first, std::string::npos);
        // Each piece runs from one bullet up to the next; the last takes the rest of the text, and
        // at then becomes npos and ends the loop.
        for (size_t at = first; at != std::string::npos;) {
            size_t next = summary_text.find('\x04', at + 1);
            bullets.push_back(
                summary_text.substr(at, next == std::string::npos ? next : next - at));
            at = next;
        }

        keys({"Esc"});
        show_summary();
        std::vector<std::string> shown;  // the rows of each bullet, joined
        // The first empty row ends the reading. An empty row between bullets would therefore lose
        // the later ones and fail the size check below.
        for (int row = TEXT_TOP + 3; row <= TEXT_TOP + 13; ++row) {
            std::string text = row_trimmed(row);
            if (text.empty())
                break;
            if (text[0] == '\x04') {
                shown.push_back(text);
                continue;
            }
            // Stops before shown.back() is used on an empty vector when the first row has no
            // bullet.
            ASSERT_FALSE(shown.empty()) << "row " << row;
            EXPECT_EQ(text.rfind("  ", 0), 0u) << "row " << row;
            EXPECT_NE(text[2], ' ') << "row " << row;
            // The row break is kept as a line end, so a word cut in two by the wrapping counts as
            // two words and differs from the report's.
            shown.back() += "\n" + text;
        }
        // The heading is still in its place, so even the longest summary has not scrolled the
        // window.
        EXPECT_EQ(row_trimmed(TEXT_TOP + 1).rfind("Finished Checking", 0), 0u);
        ASSERT_EQ(shown.size(), bullets.size());
        for (size_t i = 0; i < bullets.size(); ++i)
            EXPECT_EQ(words_of(shown[i]), words_of(bullets[i])) << shown[i];
    }
}

TEST_F(ShowSummary, BatchRunsReadNoKeys)
{
    for (const Output* mode : {&OUTPUT_REPORT, &OUTPUT_LINES}) {
        SCOPED_TRACE(mode);
        run_output = mode;
        // Words without a sentence: the document check makes that one sentence, but show_summary
        // must leave the zero as it is.
        set_counters({.words = 4});
        show_summary();  // a key read would throw: the script is empty
        EXPECT_EQ(counters.words, 4u) << "the summary only reads the counts";
        EXPECT_EQ(counters.sentences, 0u) << "the summary only reads the counts";
        EXPECT_EQ(row_trimmed(TEXT_TOP + 1), "");
    }
}

}  // namespace
