// The running display while a document is checked: each checked word in the text
// window (the problem's words highlighted), the problem window's resets, and the
// progress bar. Outputs that draw nothing leave the screen alone.
#include "screens/progress_display.h"

#include <bit>
#include <cstring>

#include "base/simd.h"
#include "text/document_reader.h"
#include "text/problem_words.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/output.h"
#include "ui/windows.h"

ProgressDisplay progress_display = {-1, {7, 1}, {1, 3}, {4, 8}, 0, {}, 0, 0, {}};

namespace {

bool drawing() { return run_output->draws; }

// The ring row shown at a row of the window (1-based).
int ring_of(const WordRows& w, int row) { return (w.top + row - 1) % w.rows; }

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
    for (int row = 1; row <= w.rows; ++row) {
        console_get_cells(row, w.cells[ring_of(w, row)], w.width);
        w.in_bytes[ring_of(w, row)] = false;
    }
    w.column = static_cast<int16_t>(console_column());
    w.row = static_cast<int16_t>(console_row());
    w.cursor_ring = static_cast<int16_t>(w.row - 1);
    w.behind = false;
}

// The cells of a ring row in byte form.
void byte_row_cells(const WordRows& w, int ring, Cell* cells)
{
    for (int column = 0; column < w.width; ++column)
        cells[column] = Cell{w.text[ring][column], w.attrs[ring][column]};
}

// The cursor's row in cell form, for cells that its byte form cannot hold.
void cursor_row_in_cells(WordRows& w)
{
    int ring = w.cursor_ring;
    if (!w.in_bytes[ring])
        return;
    byte_row_cells(w, ring, w.cells[ring]);
    w.in_bytes[ring] = false;
}

// Any word's characters and a blank at the cursor, one cell each as the
// console shows them, turning to the next row where the row is full.
void keep_word(WordRows& w, const char* text, size_t length, unsigned char attr)
{
    for (size_t i = 0; i <= length;) {
        char32_t ch = U' ';
        if (i < length)
            i += next_glyph(text + i, length - i, ch);
        else
            ++i;
        cursor_row_in_cells(w);
        w.cells[w.cursor_ring][w.column - 1] = Cell{ch, attr};
        if (++w.column > w.width)
            next_word_row(w, attr);
    }
}

// Whether the console stands as setting the text window and its colours for a
// plain word leaves it, so that setting them again would change nothing; the
// settings count kept when it does, for show_word_quickly.
bool console_set_for_words(ProgressDisplay& d)
{
    if (!(d.words_settings != 0 && active_window == WIN_TEXT &&
          window_colors.fg == d.text_colors.fg && window_colors.bg == d.text_colors.bg &&
          console_pen() == d.word_pen))
        return false;
    d.words_settings = console_settings;
    return true;
}

// The text window and the word's colours set; the attribute of its cells.
unsigned char set_word_colors(ProgressDisplay& d, bool highlight)
{
    select_window(WIN_TEXT);
    set_colors(d.text_colors.fg, d.text_colors.bg);
    d.word_pen = console_pen();
    d.word_attr = console_attribute();
    d.words_settings = console_settings;
    if (!highlight)
        return d.word_attr;
    set_highlight(1);
    return console_attribute();
}

// Any word: the window and its colours set, highlighted when it belongs to the
// problem, on the next row when it and its blank would reach the last column,
// and while no row has turned written to the grid too.
[[gnu::noinline]] void keep_any_word(ProgressDisplay& d, const Token& token, int ascii_length)
{
    bool highlight = is_problem_word(token);
    unsigned char attr =
        highlight || !console_set_for_words(d) ? set_word_colors(d, highlight) : d.word_attr;
    WordRows& w = d.word_rows;
    if (w.rows == 0)
        load_word_rows();  // a word before any document start: the window as it stands
    // A word's UTF-8 characters take one cell each.
    size_t length = ascii_length >= 0 ? static_cast<size_t>(ascii_length) : std::strlen(token.text);
    size_t cells = ascii_length >= 0 ? length : glyph_count(token.text, length);
    bool new_line = w.column + static_cast<int>(cells) + 1 > SCREEN_COLUMNS;
    if (new_line)
        next_word_row(w, attr);
    if (ascii_length >= 0 && w.in_bytes[w.cursor_ring] && w.column + ascii_length + 1 <= w.width)
        keep_ascii_word(w, token, ascii_length, attr);
    else
        keep_word(w, token.text, length, attr);
    // While no row has turned, the grid takes the word too, as cheaply.
    if (!w.behind) {
        if (new_line)
            console_write("\r\n");
        console_write_text(std::string_view(token.text, length));
        console_put_char(' ');
    }
    if (highlight)
        set_highlight(0);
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

// The cursor moves to the start of the next row; below the last row the ring
// turns and the new row is blank in attr, as the console scrolls the window,
// and in byte form.
void next_word_row(WordRows& w, unsigned char attr)
{
    w.column = 1;
    w.cursor_ring = ring_after(w, w.cursor_ring);
    ++w.row;
    if (w.row <= w.rows)
        return;
    w.row = w.rows;
    w.top = ring_after(w, w.top);
    std::memset(w.text[w.cursor_ring], ' ', sizeof w.text[0]);
    std::memset(w.attrs[w.cursor_ring], attr, sizeof w.attrs[0]);
    w.blank_attr[w.cursor_ring] = attr;
    w.in_bytes[w.cursor_ring] = true;
    w.behind = true;
}

void draw_word_rows()
{
    WordRows& w = progress_display.word_rows;
    if (!w.behind)
        return;
    int window = current_window();
    select_window(WIN_TEXT);
    for (int row = 1; row <= w.rows; ++row) {
        int ring = ring_of(w, row);
        if (w.in_bytes[ring]) {
            Cell cells[SCREEN_COLUMNS];
            byte_row_cells(w, ring, cells);
            console_put_cells(row, cells, w.width);
        } else {
            console_put_cells(row, w.cells[ring], w.width);
        }
    }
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
    progress_display.last_shown = -1;
    progress_display.text_colors = context_colors();
    progress_display.words_settings = 0;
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
    if (!drawing() || show_word_quickly(token) || token.position <= d.last_shown)
        return;
    keep_any_word(d, token, printable_ascii_length(token));
    d.last_shown = token.position;
    tick_word_clock(d.word_rows);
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
