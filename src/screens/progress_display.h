// The running display of checked words, the problem window and the progress bar.
#pragma once
#include <bit>
#include <cstdint>

#include "base/simd.h"
#include "config/settings.h"
#include "text/problem_words.h"
#include "text/token.h"
#include "ui/console.h"
#include "ui/windows.h"

constexpr int PROGRESS_CELLS = 80;
constexpr unsigned char PROGRESS_BLOCK = 219;  // full block in the PC character set

// Room for the text window's rows (it has 14).
constexpr int WORD_ROWS_MAX = 16;
// The clock is read once in this many words shown.
constexpr int WORDS_PER_CLOCK = 256;

// The text window's rows as the words shown have left them, kept in a ring, so
// that a new row costs no scroll: the grid is given them when it is drawn.
struct WordRows {
    Cell cells[WORD_ROWS_MAX][SCREEN_COLUMNS];
    // The rows that a turn of the ring began, while they hold only printable
    // ASCII: a byte and an attribute a cell, blanks from the cursor on, sixteen
    // spare bytes at the end for a whole word's store. Only the rows drawn are
    // made cells.
    unsigned char text[WORD_ROWS_MAX][SCREEN_COLUMNS + 16];
    unsigned char attrs[WORD_ROWS_MAX][SCREEN_COLUMNS + 16];
    bool in_bytes[WORD_ROWS_MAX];             // the ring row is in text and attrs, not in cells
    unsigned char blank_attr[WORD_ROWS_MAX];  // the attribute of a byte row's blanks
    int16_t rows;                             // the window's height (0: not set up, nothing kept)
    int16_t width;                            // the window's width
    int16_t top;                              // the ring row shown at the window's top
    int16_t column, row;                      // the window's cursor, 1-based
    int16_t cursor_ring;                      // the ring row of the cursor's row
    bool behind;                              // the grid's rows are older than these
    uint16_t words_untimed;                   // words shown since the clock was last read
};

struct ProgressDisplay {
    int64_t last_shown;       // position of the last word written to the text window (-1: none)
    ColorPair text_colors;    // context colours, fetched at each document start
    ColorPair problem_pair;   // problem colours, fetched at each document start
    ColorPair bar_colors;     // progress colours, fetched at each document start
    int16_t last_bar_length;  // cells drawn last
    // The console as setting the text window and colours for a plain word
    // leaves it, and the attribute of the word's cells then; console_settings
    // when it was last seen to stand so (0: no word has set them since the
    // document start, and the pen and attribute are not known).
    ConsolePen word_pen;
    unsigned char word_attr;
    uint64_t words_settings;
    WordRows word_rows;
};

extern ProgressDisplay progress_display;

// The length of a word of fewer than sixteen bytes, all of them printable
// ASCII (one cell each, shown as they are), or -1 for any other word.
[[gnu::always_inline]] inline int printable_ascii_length(const Token& token)
{
    Bytes16 bytes = load16(token.text);
    unsigned ends = equal_mask(bytes, 0);
    if (ends == 0)
        return -1;
    int length = std::countr_zero(ends);
    unsigned before = (1u << length) - 1;
    return (printable_mask(bytes) & before) == before ? length : -1;
}

// A word of printable ASCII and its blank at the cursor of a row in byte form,
// all of them inside the row. The cells from the cursor on are the row's
// blanks, so one store of sixteen bytes takes the characters; their
// attributes need a store only where they are not the blanks' own.
[[gnu::always_inline]] inline void keep_ascii_word(WordRows& w, const Token& token, int length,
                                                   unsigned char attr)
{
    int ring = w.cursor_ring;
    int at = w.column - 1;
    store16(w.text[ring] + at, select16(first_bytes(length), load16(token.text), splat16(' ')));
    if (attr != w.blank_attr[ring]) {
        unsigned char* attrs = w.attrs[ring] + at;
        store16(attrs, select16(first_bytes(length + 1), splat16(attr), load16(attrs)));
    }
    w.column = static_cast<int16_t>(w.column + length + 1);
}

// The cursor moves to the start of the next row, turning the ring below the
// last row (for show_word_quickly; show_word's own steps).
void next_word_row(WordRows& w, unsigned char attr);

// The short way that most words take, here so that the check's loop takes it
// without a call: a word of printable ASCII that is no problem's, not yet
// shown, where the ring has turned and the console stands as the last word
// left it, the word and its blank fitting in a row in byte form, and the clock
// not due. False when the word is not such, and nothing is done: show_word
// takes it.
[[gnu::always_inline]] inline bool show_word_quickly(const Token& token)
{
    ProgressDisplay& d = progress_display;
    WordRows& w = d.word_rows;
    if (d.words_settings != console_settings || window_colors.fg != d.text_colors.fg ||
        window_colors.bg != d.text_colors.bg || problem_words.count != 0 || !w.behind ||
        token.position <= d.last_shown || w.words_untimed + 1 >= WORDS_PER_CLOCK)
        return false;
    int length = printable_ascii_length(token);
    if (length < 0)
        return false;
    if (w.column + length + 1 > SCREEN_COLUMNS) {
        if (w.row != w.rows || length + 2 > w.width)
            return false;
        next_word_row(w, d.word_attr);  // a row in byte form, its blanks the word's
    } else if (!w.in_bytes[w.cursor_ring] || w.column + length + 1 > w.width) {
        return false;
    }
    keep_ascii_word(w, token, length, d.word_attr);
    ++w.words_untimed;
    d.last_shown = token.position;
    return true;
}

// Document start: forget shown words, clear the text window.
void reset_word_display();
// Write a checked word to the text window once per position, highlighted when it
// belongs to the problem being shown.
void show_word(const Token& token);
// The words of the problem just found, highlighted in the running text.
void show_problem_words();
// Give the grid the rows of the text window kept since it was last drawn; done
// before anything else draws on the screen or shows it.
void draw_word_rows();
// Take the text window's rows and cursor from the grid again, after something
// else (a dialog) may have drawn there.
void take_word_rows();
// Whether the token is one of the words of the current problem.
bool is_problem_word(const Token& token);
// Clear the text window in the text colours.
void clear_word_display();
// Document start: clear the problem window in the text colours.
void reset_problem_window();
// Document end: clear the problem window in the problem colours.
void clear_problem_window();
// Document start: an empty bar.
void reset_progress();
// Document start: the three resets above, in their order (the problem window is
// cleared in the colours that the word display sets).
void reset_progress_display();
// Draw the bar for a percentage (clamped to 0..100); nothing when its length is unchanged.
void show_progress(int percent);
// Whether this run draws the word display and the bar at all.
bool progress_drawn();
