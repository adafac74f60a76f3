// The console: an 80 x 25 grid of one-column characters and PC attribute bytes
// (bits 0-3 foreground, 4-6 background, 7 blink), with a text window, a cursor,
// colours and key reading. The program's own strings are code page 437 bytes (its
// rules, bullets and blocks); the texts from outside are UTF-8. Every screen draws through these
// operations; only the terminal back end (ui/backend.h) shows the grid.
#pragma once
#include <cstdint>
#include <string_view>

constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;

struct Cell {
    char32_t ch;         // the Unicode character shown, always one column wide
                         // (cell_character in ui/cp437.h made it so)
    unsigned char attr;  // PC attribute byte
};

struct Screen {
    Cell cells[SCREEN_ROWS][SCREEN_COLUMNS];
    int left, top, right, bottom;  // active text window, 1-based screen coordinates, inclusive
    int column, row;               // cursor, 1-based, relative to the active window
    int foreground;                // 0-15, without the blink bit
    int background;                // 0-7
    bool blink;
    bool bright;     // bright bit forced on over the foreground
    bool scrolling;  // a write past the window's last cell scrolls it
    bool cursor_visible;
};

extern Screen screen;

// The colours and brightness that the console's next cells take, as they stand:
// two equal pens give the same cells, and setting one's colours again changes nothing.
struct ConsolePen {
    int foreground;
    int background;
    bool blink;
    bool bright;
    bool operator==(const ConsolePen&) const = default;
};

inline ConsolePen console_pen()
{
    return {screen.foreground, screen.background, screen.blink, screen.bright};
}

// A count that grows each time the window or the pen is set (whether or not to
// new values): while it stays, both stand as they did. It starts at 1.
extern uint64_t console_settings;

// Blank grid in light grey on black, whole-screen window, cursor at 1,1, scrolling on.
void console_reset();
// Confine output, clearing and cursor positions to a rectangle (1-based, inclusive).
void console_window(int left, int top, int right, int bottom);
// Move the cursor within the window (1-based); a place outside it is ignored.
void console_goto(int column, int row);
// The cursor's column and row, relative to the window.
int console_column();
int console_row();
// Clear the window with blanks in the current colours; cursor to its top left.
void console_clear();
// Clear from the cursor to the end of its row within the window.
void console_clear_to_eol();
// Write at the cursor: CR to column 1, LF to the next row, 7 rings the bell,
// every other byte is a code page 437 character; wraps at the window's edge and
// scrolls.
void console_write(std::string_view text);
// Formatted write (at most 8191 characters of output).
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Write one byte, as console_write does.
void console_put_char(unsigned char c);
// Write one byte as its glyph, a control byte included (nothing is acted on).
void console_put_glyph(unsigned char c);
// Write one character of a text as one cell: cell_character (ui/cp437.h) of it.
void console_put_character(char32_t c);
// Write a text from outside (a word, a file name, a message) legibly: each UTF-8
// character, or each byte that is none, as one cell (next_glyph in ui/cp437.h);
// nothing in it moves the cursor or rings the bell.
void console_write_text(std::string_view text);
// Foreground: low four bits, 128 added makes it blink. Background: low three bits.
void console_set_foreground(int colour);
void console_set_background(int colour);
// The bright bit forced on over the foreground (the monochrome highlight).
void console_set_bright(bool on);
// Whether output past the window's last cell scrolls it (on at the start).
void console_set_scrolling(bool on);
// The cursor shown (normal underline) or hidden.
void console_set_cursor(bool visible);
// The current attribute byte that output is written with.
unsigned char console_attribute();
// Whether the display counts as the colour text mode: the terminal has colours
// and NO_COLOR is unset or empty.
bool console_color_mode();
// Show the grid, then wait for and return the next key: a character as its code
// point, a key without a character as 0 followed by its PC scan code.
int console_read_byte();
// Show the grid while busy, at most about 30 times a second; also ends the
// program if a terminating signal arrived.
void console_refresh();
// Ends the program if a terminating signal arrived; then whether console_refresh
// would show the grid now (the clock read once).
bool console_refresh_due();
// Copy count cells into a row of the window (1-based) from its first column, or
// read them from there; cut at the window's edge. The cursor stays.
void console_put_cells(int row, const Cell* cells, int count);
void console_get_cells(int row, Cell* cells, int count);
// Show the grid now, whatever the rate.
void console_show();
