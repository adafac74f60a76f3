// The running display of checked words, the problem window and the progress bar.
#pragma once
#include "config/settings.h"
#include <cstdint>

struct Token;

constexpr int PROGRESS_CELLS = 80;
constexpr unsigned char PROGRESS_BLOCK = 219;  // full block in the PC character set

struct ProgressDisplay {
    bool first_word;          // the next word is shown whatever its position
    uint64_t last_shown;      // position of the last word written to the text window
    ColorPair text_colors;    // context colours, fetched at each document start
    ColorPair problem_pair;   // problem colours, fetched at each document start
    ColorPair bar_colors;     // progress colours, fetched at each document start
    int16_t last_bar_length;  // cells drawn last
};

extern ProgressDisplay progress_display;

// Document start: forget shown words, clear the text window.
void reset_word_display();
// Write a checked word to the text window once per position, highlighted when it
// belongs to the problem being shown.
void show_word(const Token& token);
// The words of the problem just found, highlighted in the running text.
void show_problem_words();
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
