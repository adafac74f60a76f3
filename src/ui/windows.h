// The six fixed windows of the screen, the current window and colours, and the
// difference between colour and monochrome displays.
#pragma once
#include <cstdint>
#include "config/settings.h"

constexpr int WIN_SCREEN = 0;    // rows 1-25
constexpr int WIN_TITLE = 1;     // row 1
constexpr int WIN_TEXT = 2;      // rows 3-16
constexpr int WIN_PROBLEM = 3;   // rows 18-21
constexpr int WIN_PROGRESS = 4;  // row 23
constexpr int WIN_KEYBAR = 5;    // row 25
constexpr int WINDOW_COUNT = 6;

constexpr unsigned char RULE_CHAR = 0xC4;  // thin horizontal line

struct ScreenWindow {
    int16_t column, row;               // saved cursor, 1-based, relative to the window
    int16_t left, top, right, bottom;  // 1-based screen coordinates, inclusive
};

extern ScreenWindow screen_windows[WINDOW_COUNT];
extern int color_display;

void init_screen();
void restore_screen();
void define_window(int n, int left, int top, int width, int height);
void select_window(int n);
int current_window();
void set_colors(int foreground, int background);
ColorPair get_colors();
void set_highlight(int on);
void hide_cursor();
void show_cursor();
void draw_rule(int first_column, int row, int last_column);
