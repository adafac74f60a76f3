// The six fixed windows of the screen and the colour rules.
#include "ui/windows.h"

#include "ui/console.h"

ScreenWindow screen_windows[WINDOW_COUNT];
int color_display = 1;

void init_screen() {}
void restore_screen() {}
void define_window(int, int, int, int, int) {}
void select_window(int) {}
int current_window() { return 0; }
void set_colors(int, int) {}
ColorPair get_colors() { return ColorPair{7, 0}; }
void set_highlight(int) {}
void hide_cursor() {}
void show_cursor() {}
void draw_rule(int, int, int) {}
