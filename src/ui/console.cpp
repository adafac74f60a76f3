// The console grid: text windows, cursor, colours and output with wrap and
// scroll, all on the in-memory Screen; the back end only shows it and reads keys.
#include "ui/console.h"

#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "ui/backend.h"
#include "ui/colours.h"
#include "ui/cp437.h"

namespace {

// A blank grid in light grey on black, whole-screen window, cursor at 1,1.
constexpr Screen blank_screen()
{
    Screen s{};
    for (auto& row : s.cells)
        for (Cell& cell : row)
            cell = Cell{' ', 0x07};
    s.left = 1;
    s.top = 1;
    s.right = SCREEN_COLUMNS;
    s.bottom = SCREEN_ROWS;
    s.column = 1;
    s.row = 1;
    s.foreground = 7;
    s.background = 0;
    s.scrolling = true;
    s.cursor_visible = true;
    return s;
}

}  // namespace

// Valid from the start, so no operation before console_reset writes outside the grid.
Screen screen = blank_screen();
uint64_t console_settings = 1;

namespace {

// Shows while busy are at most this far apart (about 30 a second).
constexpr long REFRESH_INTERVAL_NS = 33'000'000;

// Room for one formatted write; longer output is cut (the screen holds 2000 cells).
constexpr int PRINTF_CAPACITY = 8192;

struct RefreshClock {
    bool shown_once;
    long long last_ns;
};

RefreshClock refresh_clock;

long long monotonic_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

int window_width() { return screen.right - screen.left + 1; }
int window_height() { return screen.bottom - screen.top + 1; }

Cell blank_cell() { return Cell{' ', console_attribute()}; }

// Move the window's rows up by one and blank its last row.
void scroll_window_up()
{
    for (int row = screen.top; row < screen.bottom; ++row)
        for (int column = screen.left; column <= screen.right; ++column)
            screen.cells[row - 1][column - 1] = screen.cells[row][column - 1];
    for (int column = screen.left; column <= screen.right; ++column)
        screen.cells[screen.bottom - 1][column - 1] = blank_cell();
}

// The cursor moves below the window's last row: scroll, or stay on that row.
void next_row()
{
    ++screen.row;
    if (screen.row <= window_height())
        return;
    screen.row = window_height();
    if (screen.scrolling)
        scroll_window_up();
}

void store_char(char32_t c)
{
    screen.cells[screen.top + screen.row - 2][screen.left + screen.column - 2] =
        Cell{c, console_attribute()};
    ++screen.column;
    if (screen.column > window_width()) {
        screen.column = 1;
        next_row();
    }
}

int clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

void console_reset()
{
    screen = blank_screen();
    refresh_clock = RefreshClock{};
    ++console_settings;
}

void console_window(int left, int top, int right, int bottom)
{
    left = clamp(left, 1, SCREEN_COLUMNS);
    right = clamp(right, left, SCREEN_COLUMNS);
    top = clamp(top, 1, SCREEN_ROWS);
    bottom = clamp(bottom, top, SCREEN_ROWS);
    screen.left = left;
    screen.top = top;
    screen.right = right;
    screen.bottom = bottom;
    screen.column = 1;
    screen.row = 1;
    ++console_settings;
}

void console_goto(int column, int row)
{
    // A position outside the window is ignored, as the PC console does.
    if (column < 1 || column > window_width() || row < 1 || row > window_height())
        return;
    screen.column = column;
    screen.row = row;
}

int console_column() { return screen.column; }

int console_row() { return screen.row; }

void console_clear()
{
    for (int row = screen.top; row <= screen.bottom; ++row)
        for (int column = screen.left; column <= screen.right; ++column)
            screen.cells[row - 1][column - 1] = blank_cell();
    screen.column = 1;
    screen.row = 1;
}

void console_clear_to_eol()
{
    int row = screen.top + screen.row - 1;
    for (int column = screen.left + screen.column - 1; column <= screen.right; ++column)
        screen.cells[row - 1][column - 1] = blank_cell();
}

void console_put_char(unsigned char c)
{
    switch (c) {
    case '\r': screen.column = 1; break;
    case '\n': next_row(); break;
    case 7: backend_bell(); break;
    default: store_char(cp437_to_unicode(c)); break;
    }
}

void console_put_glyph(unsigned char c) { store_char(cp437_to_unicode(c)); }

void console_put_character(char32_t c) { store_char(cell_character(c)); }

void console_write_text(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t glyph;
        at += next_glyph(text.data() + at, text.size() - at, glyph);
        store_char(glyph);
    }
}

void console_write(std::string_view text)
{
    for (char c : text)
        console_put_char(static_cast<unsigned char>(c));
}

void console_printf(const char* format, ...)
{
    char text[PRINTF_CAPACITY];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0)
        return;
    if (length >= PRINTF_CAPACITY)
        length = PRINTF_CAPACITY - 1;
    console_write(std::string_view(text, static_cast<std::size_t>(length)));
}

void console_set_foreground(int colour)
{
    screen.foreground = colour & 0x0F;
    screen.blink = (colour & 0x80) != 0;
    ++console_settings;
}

void console_set_background(int colour)
{
    screen.background = colour & 0x07;
    ++console_settings;
}

void console_set_bright(bool on)
{
    screen.bright = on;
    ++console_settings;
}

void console_set_scrolling(bool on) { screen.scrolling = on; }

void console_set_cursor(bool visible) { screen.cursor_visible = visible; }

unsigned char console_attribute()
{
    int attr = screen.foreground | (screen.bright ? 0x08 : 0) | (screen.background << 4) |
               (screen.blink ? 0x80 : 0);
    return static_cast<unsigned char>(attr);
}

bool console_color_mode()
{
    return color_display_wanted(backend_has_colors(), std::getenv("NO_COLOR"));
}

void console_show()
{
    backend_show(screen);
    refresh_clock.shown_once = true;
    refresh_clock.last_ns = monotonic_ns();
}

int console_read_byte()
{
    console_show();
    return backend_read_byte();
}

bool console_refresh_due()
{
    backend_poll_signal();
    long long now = monotonic_ns();
    return !refresh_clock.shown_once || now - refresh_clock.last_ns >= REFRESH_INTERVAL_NS;
}

void console_refresh()
{
    if (console_refresh_due())
        console_show();
}

void console_put_cells(int row, const Cell* cells, int count)
{
    if (row < 1 || row > window_height())
        return;
    int n = count < window_width() ? count : window_width();
    Cell* out = &screen.cells[screen.top + row - 2][screen.left - 1];
    for (int i = 0; i < n; ++i)
        out[i] = cells[i];
}

void console_get_cells(int row, Cell* cells, int count)
{
    if (row < 1 || row > window_height())
        return;
    int n = count < window_width() ? count : window_width();
    const Cell* in = &screen.cells[screen.top + row - 2][screen.left - 1];
    for (int i = 0; i < n; ++i)
        cells[i] = in[i];
}
