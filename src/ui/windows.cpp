// The six fixed windows of the screen, the current window with each window's
// saved cursor, the remembered colours and the monochrome rules.
#include "ui/windows.h"

#include "ui/console.h"

ScreenWindow screen_windows[WINDOW_COUNT];
int color_display = 0;
int active_window = -1;
ColorPair window_colors = {7, 0};

namespace {

// The notice on row 3 at start-up; it stays until the text window is cleared.
constexpr const char* START_NOTICE = "Tavrel checks the style of plain-text documents.";

struct WindowShape {
    int left, top, width, height;
};

constexpr WindowShape WINDOW_SHAPES[WINDOW_COUNT] = {
    {1, 1, 80, 25},  // WIN_SCREEN
    {1, 1, 80, 1},   // WIN_TITLE
    {1, 3, 80, 14},  // WIN_TEXT
    {1, 18, 80, 4},  // WIN_PROBLEM
    {1, 23, 80, 1},  // WIN_PROGRESS
    {1, 25, 80, 1},  // WIN_KEYBAR
};

bool valid_window(int n) { return n >= 0 && n < WINDOW_COUNT; }

void apply_window(const ScreenWindow& w)
{
    console_window(w.left, w.top, w.right, w.bottom);
    console_goto(w.column, w.row);
}

}  // namespace

void init_screen()
{
    active_window = -1;
    color_display = console_color_mode() ? 1 : 0;
    window_colors = ColorPair{7, 0};
    console_set_foreground(7);
    console_set_background(0);
    console_window(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
    console_clear();
    console_set_bright(false);
    for (int n = 0; n < WINDOW_COUNT; ++n) {
        const WindowShape& s = WINDOW_SHAPES[n];
        define_window(n, s.left, s.top, s.width, s.height);
    }
    select_window(WIN_SCREEN);
    console_goto(1, 3);
    console_write(START_NOTICE);
    hide_cursor();
}

void restore_screen()
{
    select_window(WIN_SCREEN);
    if (color_display)
        set_colors(7, 0);
    console_set_bright(false);
    console_clear();
    show_cursor();
}

void define_window(int n, int left, int top, int width, int height)
{
    if (!valid_window(n))
        return;
    ScreenWindow& w = screen_windows[n];
    w.left = static_cast<int16_t>(left);
    w.top = static_cast<int16_t>(top);
    w.right = static_cast<int16_t>(left + width - 1);
    w.bottom = static_cast<int16_t>(top + height - 1);
    w.column = 1;
    w.row = 1;
    console_window(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
    if (w.top > 2)
        draw_rule(w.left, w.top - 1, w.right);
    if (w.bottom < SCREEN_ROWS)
        draw_rule(w.left, w.bottom + 1, w.right);
    if (active_window == n)
        apply_window(w);  // already current: select_window would not set it again
    else
        select_window(n);
    console_clear();
}

void select_window(int n)
{
    if (!valid_window(n) || n == active_window)
        return;
    if (active_window >= 0) {
        ScreenWindow& old = screen_windows[active_window];
        old.column = static_cast<int16_t>(console_column());
        old.row = static_cast<int16_t>(console_row());
    }
    apply_window(screen_windows[n]);
    active_window = n;
}

int current_window() { return active_window; }

void set_colors(int foreground, int background)
{
    if (color_display) {
        console_set_foreground(foreground);
        console_set_background(background);
    }
    window_colors = ColorPair{foreground, background};
}

ColorPair get_colors() { return window_colors; }

void set_highlight(int on)
{
    if (color_display)
        console_set_foreground(on ? (window_colors.fg | 8) : (window_colors.fg & ~8));
    else
        console_set_bright(on != 0);
}

void hide_cursor() { console_set_cursor(false); }

void show_cursor() { console_set_cursor(true); }

void draw_rule(int first_column, int row, int last_column)
{
    // The last cell of the window must not scroll it.
    bool scrolling = screen.scrolling;
    console_set_scrolling(false);
    for (int column = first_column; column <= last_column; ++column) {
        console_goto(column, row);
        console_put_char(RULE_CHAR);
    }
    console_set_scrolling(scrolling);
}
