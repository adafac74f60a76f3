// The running word display and the progress bar on the memory back end.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "check/check_driver.h"
#include "config/settings.h"
#include "report/report_file.h"
#include "screens/progress_display.h"
#include "support/screen_fixture.h"
#include "text/check_files.h"
#include "text/document_reader.h"
#include "text/problem_words.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/windows.h"

namespace {

constexpr int TEXT_TOP = 3;
constexpr int PROBLEM_TOP = 18;
constexpr int BAR_ROW = 23;

class ProgressDisplayTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        reset_document_check();
    }
    // Number of bar cells on the bar row.
    int bar_cells() const
    {
        int n = 0;
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            if (char_at(column, BAR_ROW) == PROGRESS_BLOCK)
                ++n;
        }
        return n;
    }
};

using ShowWord = ProgressDisplayTest;

TEST_F(ShowWord, WrapsAWordThatWouldEndAtTheLastColumn)
{
    // Seven words of nine letters and a blank fill columns 1-70; the eighth
    // would end at 79 and its blank at 80, so it starts the next line.
    for (int i = 0; i < 8; ++i) {
        show_word(make_token(("word" + std::to_string(10000 + i)).c_str(), i * 10));
    }
    EXPECT_EQ(row_trimmed(TEXT_TOP),
              "word10000 word10001 word10002 word10003 word10004 word10005 word10006");
    EXPECT_EQ(row_trimmed(TEXT_TOP + 1), "word10007");
    EXPECT_EQ(current_window(), WIN_TEXT);
}

TEST_F(ShowWord, ShowsEachPositionOnce)
{
    show_word(make_token("first", 0));  // the first word whatever its position
    show_word(make_token("first", 0));
    show_word(make_token("second", 6));
    show_word(make_token("before", 3));  // behind the last shown word
    show_word(make_token("third", 13));
    EXPECT_EQ(row_trimmed(TEXT_TOP), "first second third");
}

TEST_F(ShowWord, HighlightsTheWordsOfTheProblem)
{
    Token problem = make_token("this", 5);
    add_problem_word(problem);
    show_word(make_token("In", 0));
    show_word(problem);
    show_word(make_token("case", 10));
    EXPECT_TRUE(is_problem_word(problem));
    EXPECT_FALSE(is_problem_word(make_token("this", 6)));
    ColorPair text = context_colors();
    EXPECT_EQ(fg_at(1, TEXT_TOP), text.fg);
    EXPECT_EQ(fg_at(4, TEXT_TOP), text.fg | 8);
    EXPECT_EQ(fg_at(7, TEXT_TOP), text.fg | 8);
    EXPECT_EQ(fg_at(9, TEXT_TOP), text.fg);
    EXPECT_EQ(bg_at(4, TEXT_TOP), text.bg);
}

TEST_F(ShowWord, DocumentResetEmptiesTheContextAndShowsTheFirstWordAgain)
{
    show_word(make_token("old", 40));
    context_words.count = 5;
    reset_document_check();
    EXPECT_EQ(context_words.count, 0);
    EXPECT_EQ(row_trimmed(TEXT_TOP), "");
    show_word(make_token("new", 0));
    EXPECT_EQ(row_trimmed(TEXT_TOP), "new");
}

// The text window's rows and cursor, cell by cell.
std::vector<Cell> text_window_cells()
{
    std::vector<Cell> cells;
    const ScreenWindow& w = screen_windows[WIN_TEXT];
    for (int row = w.top; row <= w.bottom; ++row)
        for (int column = w.left; column <= w.right; ++column)
            cells.push_back(screen.cells[row - 1][column - 1]);
    select_window(WIN_TEXT);
    cells.push_back(Cell{static_cast<unsigned char>(console_column()),
                         static_cast<unsigned char>(console_row())});
    return cells;
}

TEST_F(ShowWord, ManyRowsOfWordsShowAsTheScrollingWindowShowsThemOnceDrawn)
{
    // Words of every length, some of them highlighted, enough to fill the
    // window many times over; the bar's next step draws the screen. The same
    // words written straight into the window, scrolling it row by row, must
    // leave the very same cells and cursor.
    std::vector<Token> words;
    for (int i = 0; i < 700; ++i) {
        std::string text(static_cast<std::size_t>(1 + (i * 7) % TOKEN_TEXT_MAX),
                         static_cast<char>('a' + i % 26));
        words.push_back(make_token(text.c_str(), i * 50));
        if (i % 97 == 5 && problem_words.count < PROBLEM_WORDS_MAX)
            add_problem_word(words.back());
    }
    for (const Token& word : words)
        show_word(word);
    show_progress(37);
    std::vector<Cell> shown = text_window_cells();

    reset_word_display();
    ColorPair text = context_colors();
    select_window(WIN_TEXT);
    for (const Token& word : words) {
        set_colors(text.fg, text.bg);
        bool highlight = is_problem_word(word);
        if (highlight)
            set_highlight(1);
        std::string written = std::string(word.text) + " ";
        if (console_column() + static_cast<int>(written.size()) > SCREEN_COLUMNS)
            console_write("\r\n");
        console_write(written);
        if (highlight)
            set_highlight(0);
    }
    std::vector<Cell> scrolled = text_window_cells();
    ASSERT_EQ(shown.size(), scrolled.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i].ch, scrolled[i].ch) << "cell " << i;
        ASSERT_EQ(shown[i].attr, scrolled[i].attr) << "cell " << i;
    }
    EXPECT_NE(row_trimmed(TEXT_TOP), "");
}

using ShowProgress = ProgressDisplayTest;

TEST_F(ShowProgress, DrawsEightyCellsAtTheMost)
{
    struct Case {
        int percent;
        int cells;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {50, 40}, {99, 79}, {100, 80}, {250, 80}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        show_progress(c.percent);
        EXPECT_EQ(bar_cells(), c.cells);
    }
}

TEST_F(ShowProgress, FullBarDoesNotScrollAndRestoresWindowAndColours)
{
    select_window(WIN_TEXT);
    set_colors(2, 5);
    show_progress(100);
    EXPECT_EQ(bar_cells(), 80);
    EXPECT_EQ(fg_at(1, BAR_ROW), progress_colors().fg & 15);
    EXPECT_EQ(current_window(), WIN_TEXT);
    EXPECT_EQ(get_colors().fg, 2);
    EXPECT_EQ(get_colors().bg, 5);
    EXPECT_TRUE(screen.scrolling);
}

TEST_F(ShowProgress, DrawsOncePerLength)
{
    show_progress(50);
    screen.cells[BAR_ROW - 1][79].ch = 'X';
    show_progress(51);  // still 40 cells: nothing drawn
    EXPECT_EQ(char_at(80, BAR_ROW), 'X');
    show_progress(52);  // 41 cells
    EXPECT_EQ(char_at(80, BAR_ROW), ' ');
    EXPECT_EQ(bar_cells(), 41);
    show_progress(0);
    EXPECT_EQ(bar_cells(), 0);
}

using ProblemWindow = ProgressDisplayTest;

TEST_F(ProblemWindow, BlankInTextColoursAtStartAndProblemColoursAtEnd)
{
    ColorPair text = context_colors();
    ColorPair problem = problem_colors();
    EXPECT_EQ(fg_at(1, PROBLEM_TOP), text.fg);
    EXPECT_EQ(bg_at(80, PROBLEM_TOP + 3), text.bg);
    clear_problem_window();
    EXPECT_EQ(fg_at(1, PROBLEM_TOP), problem.fg);
    EXPECT_EQ(bg_at(80, PROBLEM_TOP + 3), problem.bg);
    EXPECT_EQ(bg_at(1, PROBLEM_TOP - 1), 0) << "the row above the problem window is untouched";
}

}  // namespace

namespace {

// Words arrive as UTF-8: each character one cell, and a line is filled by characters,
// not bytes (the last word of 4 characters, 8 bytes, still fits the first row).
TEST_F(ShowWord, ShowsUtf8WordsAsTheirCharacters)
{
    show_word(make_token("The", 0));
    show_word(make_token("caf\xc3\xa9", 1));
    show_word(make_token("was", 2));
    show_word(make_token("na\xc3\xafve", 3));
    EXPECT_EQ(row_utf8(TEXT_TOP), "The caf\u00e9 was na\u00efve");

    reset_word_display();
    for (int i = 0; i < 7; ++i)
        show_word(make_token(("word" + std::to_string(10000 + i)).c_str(), i * 10));
    show_word(make_token("\xc3\xa9t\xc3\xa9s", 80));  // columns 71-74, its blank 75
    show_word(make_token("\xe6\x97\xa5\xe6\x9c\xac", 90));
    EXPECT_EQ(row_utf8(TEXT_TOP), "word10000 word10001 word10002 word10003 word10004 word10005 "
                                  "word10006 \u00e9t\u00e9s \ufffd\ufffd");
    EXPECT_EQ(row_trimmed(TEXT_TOP + 1), "");
}

}  // namespace

namespace {

// The words of a running text, in turn: short ASCII, UTF-8 letters, a CJK pair
// shown as stand-ins, and words of up to 39 characters that take 78 bytes.
std::vector<Token> mixed_words(int count)
{
    const char* samples[] = {"a",
                             "caf\xc3\xa9",
                             "word",
                             "\xe6\x97\xa5\xe6\x9c\xac",
                             "analysis",
                             "na\xc3\xafve",
                             "fifteenletters!",
                             "sixteen-letters!"};
    std::vector<Token> words;
    for (int i = 0; i < count; ++i) {
        std::string text = samples[i % 8];
        if (i % 11 == 3) {
            text.clear();
            for (int n = 0; n < 1 + (i * 5) % TOKEN_TEXT_MAX; ++n)
                text += "\xc3\xa9";
        }
        words.push_back(make_token(text.c_str(), i * 100));
        if (i % 89 == 7 && problem_words.count < PROBLEM_WORDS_MAX)
            add_problem_word(words.back());
    }
    return words;
}

// The words written straight into the text window, scrolling it row by row.
void write_scrolling(const std::vector<Token>& words, std::size_t from, std::size_t to)
{
    ColorPair text = context_colors();
    select_window(WIN_TEXT);
    for (std::size_t i = from; i < to; ++i) {
        set_colors(text.fg, text.bg);
        bool highlight = is_problem_word(words[i]);
        if (highlight)
            set_highlight(1);
        std::string_view word = words[i].text;
        int cells = static_cast<int>(glyph_count(word.data(), word.size()));
        if (console_column() + cells + 1 > SCREEN_COLUMNS)
            console_write("\r\n");
        console_write_text(word);
        console_put_char(' ');
        if (highlight)
            set_highlight(0);
    }
}

TEST_F(ShowWord, MixedWordsShowAsTheScrollingWindowShowsThemAtEveryDraw)
{
    // The screen is drawn now and then while the ring turns many times over;
    // each drawing, and the words shown after it on the same row, must leave
    // the cells and cursor that the scrolling window has at that point.
    std::vector<Token> words = mixed_words(900);
    const std::size_t draws[] = {5, 40, 41, 300, 301, 302, 577, 900};
    std::vector<std::vector<Cell>> shown;
    std::size_t at = 0;
    int percent = 0;
    for (std::size_t draw : draws) {
        for (; at < draw; ++at)
            show_word(words[at]);
        show_progress(percent += 5);
        shown.push_back(text_window_cells());
    }

    reset_word_display();
    at = 0;
    for (std::size_t d = 0; d < shown.size(); ++d) {
        SCOPED_TRACE(draws[d]);
        write_scrolling(words, at, draws[d]);
        at = draws[d];
        std::vector<Cell> scrolled = text_window_cells();
        ASSERT_EQ(shown[d].size(), scrolled.size());
        for (std::size_t i = 0; i < scrolled.size(); ++i) {
            ASSERT_EQ(shown[d][i].ch, scrolled[i].ch) << "cell " << i;
            ASSERT_EQ(shown[d][i].attr, scrolled[i].attr) << "cell " << i;
        }
    }
}

}  // namespace
