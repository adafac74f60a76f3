// The running display while a document is checked: each checked word in the text
// window (the problem's words highlighted), the problem window's resets, and the
// progress bar. Outputs that draw nothing leave the screen alone.
#include "screens/progress_display.h"

#include <cstring>

#include "text/document_reader.h"
#include "text/problem_words.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/output.h"
#include "ui/windows.h"

ProgressDisplay progress_display = {true, 0, {7, 1}, {1, 3}, {4, 8}, 0, {}};

namespace {

bool drawing() { return run_output->draws; }

Cell* word_row(WordRows& w, int row) { return w.cells[(w.top + row - 1) % w.rows]; }

// The next ring row after ring row r.
int16_t ring_after(const WordRows& w, int r)
{
    return static_cast<int16_t>(r + 1 == w.rows ? 0 : r + 1);
}

// The text window is current: keep its rows and cursor as the grid has them.
void load_word_rows()
{
    WordRows& w = progress_display.word_rows;
    const ScreenWindow& shape = screen_windows[WIN_TEXT];
    int rows = shape.bottom - shape.top + 1;
    w.rows = static_cast<int16_t>(rows < WORD_ROWS_MAX ? rows : WORD_ROWS_MAX);
    int width = shape.right - shape.left + 1;
    w.width = static_cast<int16_t>(width < SCREEN_COLUMNS ? width : SCREEN_COLUMNS);
    w.top = 0;
    for (int row = 1; row <= w.rows; ++row)
        console_get_cells(row, word_row(w, row), w.width);
    w.column = static_cast<int16_t>(console_column());
    w.row = static_cast<int16_t>(console_row());
    w.cursor_ring = static_cast<int16_t>(w.row - 1);
    w.behind = false;
}

// The cursor moves below the last row: the ring turns and the new row is
// blanked, as the console scrolls the window.
void next_word_row(WordRows& w, unsigned char attr)
{
    w.cursor_ring = ring_after(w, w.cursor_ring);
    ++w.row;
    if (w.row <= w.rows)
        return;
    w.row = w.rows;
    w.top = ring_after(w, w.top);
    Cell* row = w.cells[w.cursor_ring];
    for (int column = 0; column < w.width; ++column)
        row[column] = Cell{' ', attr};
    w.behind = true;
}

// The word's characters and a blank at the cursor, one cell each, as the
// console leaves the window, after a line end when the blank would reach the
// last column.
void keep_word(WordRows& w, const char* text, size_t length, bool new_line, unsigned char attr)
{
    if (new_line) {
        w.column = 1;
        next_word_row(w, attr);
    }
    for (size_t i = 0; i <= length;) {
        char32_t ch = U' ';
        unsigned char byte = i < length ? static_cast<unsigned char>(text[i]) : ' ';
        if (byte < 0x80) {
            ch = byte;
            ++i;
        } else {
            i += next_glyph(text + i, length - i, ch);
        }
        w.cells[w.cursor_ring][w.column - 1] = Cell{ch, attr};
        if (++w.column > w.width) {
            w.column = 1;
            next_word_row(w, attr);
        }
    }
}

// Every few hundred words: the screen is drawn when it is due.
void tick_word_clock(WordRows& w)
{
    if (++w.words_untimed < WORDS_PER_CLOCK)
        return;
    w.words_untimed = 0;
    if (console_refresh_due()) {
        draw_word_rows();
        console_show();
    }
}

}  // namespace

void draw_word_rows()
{
    WordRows& w = progress_display.word_rows;
    if (!w.behind)
        return;
    int window = current_window();
    select_window(WIN_TEXT);
    for (int row = 1; row <= w.rows; ++row)
        console_put_cells(row, word_row(w, row), w.width);
    console_goto(w.column, w.row);
    select_window(window);
    w.behind = false;
}

void take_word_rows()
{
    if (!drawing() || progress_display.word_rows.rows == 0)
        return;
    int window = current_window();
    select_window(WIN_TEXT);
    load_word_rows();
    select_window(window);
}

bool progress_drawn() { return drawing(); }

void reset_word_display()
{
    progress_display.last_shown = 0;
    progress_display.first_word = true;
    progress_display.text_colors = context_colors();
    if (!drawing())
        return;
    select_window(WIN_TEXT);
    set_colors(progress_display.text_colors.fg, progress_display.text_colors.bg);
    console_clear();
    load_word_rows();
}

void show_word(const Token& token)
{
    ProgressDisplay& d = progress_display;
    if (!drawing())
        return;
    uint64_t position = static_cast<uint64_t>(token.position);
    if (!d.first_word && position <= d.last_shown)
        return;
    select_window(WIN_TEXT);
    set_colors(d.text_colors.fg, d.text_colors.bg);
    bool highlight = is_problem_word(token);
    if (highlight)
        set_highlight(1);
    WordRows& w = d.word_rows;
    if (w.rows == 0)
        load_word_rows();  // a word before any document start: the window as it stands
    // A word's UTF-8 characters take one cell each.
    size_t length = std::strlen(token.text);
    size_t cells = glyph_count(token.text, length);
    bool new_line = w.column + static_cast<int>(cells) + 1 > SCREEN_COLUMNS;
    keep_word(w, token.text, length, new_line, console_attribute());
    // While no row has turned, the grid takes the word too, as cheaply.
    if (!w.behind) {
        if (new_line)
            console_write("\r\n");
        console_write_text(std::string_view(token.text, length));
        console_put_char(' ');
    }
    if (highlight)
        set_highlight(0);
    d.first_word = false;
    d.last_shown = position;
    tick_word_clock(w);
}

void show_problem_words()
{
    for (int i = 0; i < problem_words.count && i < PROBLEM_WORDS_MAX; ++i)
        show_word(problem_words.words[i]);
}

bool is_problem_word(const Token& token)
{
    for (int i = 0; i < problem_words.count && i < PROBLEM_WORDS_MAX; ++i) {
        if (problem_words.words[i].position == token.position)
            return true;
    }
    return false;
}

void clear_word_display()
{
    if (!drawing())
        return;
    select_window(WIN_TEXT);
    set_colors(progress_display.text_colors.fg, progress_display.text_colors.bg);
    console_clear();
    load_word_rows();
}

void reset_problem_window()
{
    progress_display.problem_pair = problem_colors();
    if (!drawing())
        return;
    // Cleared in the colours now set, the text colours of the word display.
    select_window(WIN_PROBLEM);
    console_clear();
}

void clear_problem_window()
{
    if (!drawing())
        return;
    select_window(WIN_PROBLEM);
    set_colors(progress_display.problem_pair.fg, progress_display.problem_pair.bg);
    console_clear();
}

void reset_progress_display()
{
    reset_word_display();
    reset_problem_window();
    reset_progress();
}

void reset_progress()
{
    progress_display.last_bar_length = 0;
    progress_display.bar_colors = progress_colors();
    if (!drawing())
        return;
    select_window(WIN_PROGRESS);
    set_colors(progress_display.bar_colors.fg, progress_display.bar_colors.bg);
    console_clear();
}

void show_progress(int percent)
{
    ProgressDisplay& d = progress_display;
    if (!drawing())
        return;
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    int length = percent * PROGRESS_CELLS / 100;
    if (length == d.last_bar_length)
        return;
    draw_word_rows();
    int window = current_window();
    ColorPair colors = get_colors();
    select_window(WIN_PROGRESS);
    set_colors(d.bar_colors.fg, d.bar_colors.bg);
    console_clear();
    // The last cell of the line must not scroll the bar away.
    if (length == PROGRESS_CELLS)
        console_set_scrolling(false);
    char cells[PROGRESS_CELLS];
    std::memset(cells, PROGRESS_BLOCK, sizeof cells);
    console_write(std::string_view(cells, static_cast<size_t>(length)));
    select_window(window);
    set_colors(colors.fg, colors.bg);
    d.last_bar_length = static_cast<int16_t>(length);
    console_set_scrolling(true);
    console_refresh();
}
