// The six fixed windows of the screen, the current window and colours, and the
// difference between colour and monochrome displays.
#pragma once
#include "config/settings.h"
#include <cstdint>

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
// 1 on a colour display, 0 on a monochrome one; 0 until init_screen.
extern int color_display;
// The current window number, -1 until init_screen.
extern int active_window;
// The colours the program believes are set (on a monochrome display they never
// reach the console).
extern ColorPair window_colors;

// Start-up: the six windows with their rules, a notice on row 3, cursor hidden.
void init_screen();
// Exit: the whole screen cleared in light grey on black, cursor shown.
void restore_screen();
// Set window n's rectangle, draw the rules above and below it and clear it.
void define_window(int n, int left, int top, int width, int height);
// Make window n current; its cursor comes back where it was left.
void select_window(int n);
// The current window number, -1 before init_screen.
int current_window();
// Set the colours (shown only on a colour display) and remember them.
void set_colors(int foreground, int background);
// The remembered colours.
ColorPair get_colors();
// Bright foreground on (1) or off (0); the remembered colours stay.
void set_highlight(int on);
// The text cursor hidden, or shown as the normal underline.
void hide_cursor();
void show_cursor();
// The rule character from first_column to last_column of a row of the console
// window, in the current colours.
void draw_rule(int first_column, int row, int last_column);
