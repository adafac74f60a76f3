// The one-line editor on the bottom row, and the glyph helpers it shares with the file
// dialog: every character is one cell, UTF-8 sequences included.
#include "ui/line_editor.h"

#include <cstring>

#include "config/settings.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/key_bar.h"
#include "ui/message_box.h"
#include "ui/windows.h"

namespace {

constexpr unsigned char STAND_IN = '?';
constexpr std::size_t PROMPT_MAX = 60;  // leaves at least 20 columns for the text

// The code page 437 byte whose glyph is cp: ASCII as itself, then the symbols of the
// control range and the upper half; '?' when the grid has no such glyph.
unsigned char glyph_of(char32_t cp)
{
    if (cp >= 0x20 && cp < 0x7F)
        return static_cast<unsigned char>(cp);
    for (int c = 1; c < 256; ++c)
        if ((c < 0x20 || c >= 0x7F) && cp437_to_unicode(static_cast<unsigned char>(c)) == cp)
            return static_cast<unsigned char>(c);
    return STAND_IN;
}

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at s, or 0.
std::size_t utf8_length(const unsigned char* s, std::size_t length, char32_t& cp)
{
    unsigned char b = s[0];
    std::size_t n = 0;
    char32_t low = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, cp = b & 0x1F, low = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, cp = b & 0x0F, low = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, cp = b & 0x07, low = 0x10000;
    } else {
        return 0;
    }
    if (length < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (!continuation(s[i]))
            return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp < low || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// The editor's state during one call.
struct LineEdit {
    char* text;
    std::size_t max_len;
    std::size_t length;
    std::size_t cursor;  // byte index, always at a character boundary
    std::size_t first;   // byte index of the first character shown
    int start_column;    // screen column of the first text cell
    int width;           // cells from start_column to column 80
};

std::size_t previous_boundary(const LineEdit& e, std::size_t pos)
{
    std::size_t at = 0, before = 0;
    unsigned char g;
    while (at < pos) {
        before = at;
        at += next_glyph(e.text + at, e.length - at, g);
    }
    return before;
}

std::size_t next_boundary(const LineEdit& e, std::size_t pos)
{
    unsigned char g;
    return pos + next_glyph(e.text + pos, e.length - pos, g);
}

std::size_t cells(const LineEdit& e, std::size_t from, std::size_t to)
{
    return glyph_count(e.text + from, to - from);
}

// Move the view so that the cursor's cell is on the row, and no cells stand empty at the
// right while text is hidden at the left.
void keep_cursor_visible(LineEdit& e)
{
    std::size_t last = static_cast<std::size_t>(e.width - 1);
    if (e.cursor < e.first)
        e.first = e.cursor;
    for (std::size_t n = cells(e, e.first, e.cursor); n > last; --n)
        e.first = next_boundary(e, e.first);
    for (std::size_t tail = cells(e, e.first, e.length); e.first > 0 && tail < last; ++tail)
        e.first = previous_boundary(e, e.first);
}

void draw_text(LineEdit& e)
{
    keep_cursor_visible(e);
    console_set_scrolling(false);
    std::size_t at = e.first;
    int column = e.start_column;
    while (at < e.length && column <= SCREEN_COLUMNS) {
        unsigned char g;
        std::size_t n = next_glyph(e.text + at, e.length - at, g);
        console_goto(column, 1);
        put_glyph(g);
        at += n;
        ++column;
    }
    if (column <= SCREEN_COLUMNS) {
        console_goto(column, 1);
        console_clear_to_eol();
    }
    console_set_scrolling(true);
    console_goto(e.start_column + static_cast<int>(cells(e, e.first, e.cursor)), 1);
}

void remove_at_cursor(LineEdit& e)
{
    std::size_t end = next_boundary(e, e.cursor);
    std::memmove(e.text + e.cursor, e.text + end, e.length - end + 1);
    e.length -= end - e.cursor;
}

void insert_at_cursor(LineEdit& e, char c)
{
    if (e.length >= e.max_len) {
        console_put_char(CHAR_BELL);
        return;
    }
    std::memmove(e.text + e.cursor + 1, e.text + e.cursor, e.length - e.cursor + 1);
    e.text[e.cursor] = c;
    ++e.length;
    ++e.cursor;
}

void act_on_scan_code(LineEdit& e, int code)
{
    if (code == SCAN_LEFT && e.cursor > 0)
        e.cursor = previous_boundary(e, e.cursor);
    else if (code == SCAN_RIGHT && e.cursor < e.length)
        e.cursor = next_boundary(e, e.cursor);
    else if (code == SCAN_DELETE && e.cursor < e.length)
        remove_at_cursor(e);
}

void act_on_character(LineEdit& e, int c)
{
    if (c == CHAR_BACKSPACE && e.cursor > 0) {
        e.cursor = previous_boundary(e, e.cursor);
        remove_at_cursor(e);
    } else if (c >= 32 && c <= 126) {
        insert_at_cursor(e, static_cast<char>(c));
    }
}

}  // namespace

std::size_t next_glyph(const char* text, std::size_t length, unsigned char& glyph)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    char32_t cp = 0;
    std::size_t n = utf8_length(s, length, cp);
    if (n > 0) {
        glyph = glyph_of(cp);
        return n;
    }
    // A byte that is no part of valid UTF-8: controls and ASCII as themselves (the
    // console shows every byte as a glyph), 0xA0-0xFF as Latin-1, 0x80-0x9F unknown.
    if (s[0] < 0x80)
        glyph = s[0];
    else if (s[0] >= 0xA0)
        glyph = glyph_of(s[0]);
    else
        glyph = STAND_IN;
    return 1;
}

std::size_t glyph_count(const char* text, std::size_t length)
{
    std::size_t count = 0, at = 0;
    unsigned char g;
    while (at < length) {
        at += next_glyph(text + at, length - at, g);
        ++count;
    }
    return count;
}

void put_glyph(unsigned char glyph)
{
    if (glyph != CHAR_BELL && glyph != '\n' && glyph != '\r') {
        console_put_char(glyph);
        return;
    }
    // console_put_char would act on these; store the cell itself so that it shows the glyph.
    int column = console_column();
    int row = console_row();
    Cell& cell = screen.cells[screen.top + row - 2][screen.left + column - 2];
    cell.ch = glyph;
    cell.attr = console_attribute();
    if (screen.left + column - 1 < screen.right)
        console_goto(column + 1, row);
}

void edit_line(const char* prompt, char* buffer, std::size_t max_len)
{
    int saved_window = current_window();
    ColorPair saved = get_colors();
    ColorPair bar = fkey_colors();
    select_window(WIN_KEYBAR);
    set_colors(bar.fg, bar.bg);
    show_cursor();
    console_clear();
    std::size_t prompt_len = strnlen(prompt, PROMPT_MAX);
    console_write(std::string_view(prompt, prompt_len));
    clear_wait();

    LineEdit e{};
    e.text = buffer;
    e.max_len = max_len;
    e.length = strnlen(buffer, max_len);
    buffer[e.length] = '\0';
    e.cursor = e.length;
    e.start_column = static_cast<int>(prompt_len) + 1;
    e.width = SCREEN_COLUMNS - static_cast<int>(prompt_len);
    draw_text(e);
    for (;;) {
        bool extended = false;
        int code = read_key(extended);
        if (!extended && code == CHAR_ENTER)
            break;
        if (extended)
            act_on_scan_code(e, code);
        else
            act_on_character(e, code);
        draw_text(e);
    }
    hide_cursor();
    select_window(saved_window);
    set_colors(saved.fg, saved.bg);
    show_wait();
}
