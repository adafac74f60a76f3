// The running display of checked words, the problem window and the progress bar.
#pragma once
#include "config/settings.h"
#include "ui/console.h"
#include <cstdint>

struct Token;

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
    // leaves it, and the attribute of the word's cells then (known since the
    // document start once a word has set them); the console's settings count
    // when it was last seen to stand so.
    bool word_pen_known;
    ConsolePen word_pen;
    unsigned char word_attr;
    uint32_t words_settings;
    WordRows word_rows;
};

extern ProgressDisplay progress_display;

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
