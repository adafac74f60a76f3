// The running display of checked words, the problem window and the progress bar.
#pragma once

struct Token;

void reset_word_display();
void show_word(const Token& token);
bool is_problem_word(const Token& token);
void clear_word_display();
void reset_problem_window();
void clear_problem_window();
void reset_progress();
void show_progress(int percent);
