// The one-line editor on the bottom row: every character is one cell, UTF-8
// sequences included.
#include "ui/line_editor.h"

#include <cstring>

#include "config/settings.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/key_bar.h"
#include "ui/key_map.h"
#include "ui/message_box.h"
#include "ui/windows.h"

namespace {

constexpr std::size_t PROMPT_MAX = 60;  // leaves at least 20 columns for the text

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
    char32_t g;
    while (at < pos) {
        before = at;
        at += next_glyph(e.text + at, e.length - at, g);
    }
    return before;
}

std::size_t next_boundary(const LineEdit& e, std::size_t pos)
{
    char32_t g;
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
        char32_t g;
        std::size_t n = next_glyph(e.text + at, e.length - at, g);
        console_goto(column, 1);
        console_put_character(g);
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

// Insert a character's UTF-8 bytes; one that would not fit whole rings the bell.
void insert_at_cursor(LineEdit& e, char32_t c)
{
    char bytes[4];
    std::size_t n = unicode_to_utf8(c, bytes);
    if (e.length + n > e.max_len) {
        console_put_char(CHAR_BELL);
        return;
    }
    std::memmove(e.text + e.cursor + n, e.text + e.cursor, e.length - e.cursor + 1);
    std::memcpy(e.text + e.cursor, bytes, n);
    e.length += n;
    e.cursor += n;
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

void act_on_character(LineEdit& e, uint32_t c)
{
    if (c == CHAR_BACKSPACE && e.cursor > 0) {
        e.cursor = previous_boundary(e, e.cursor);
        remove_at_cursor(e);
    } else if (is_typed_character(c)) {
        insert_at_cursor(e, static_cast<char32_t>(c));
    }
}

}  // namespace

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
        uint32_t code = read_key(extended);
        if (!extended && code == CHAR_ENTER)
            break;
        if (extended)
            act_on_scan_code(e, static_cast<int>(code));
        else
            act_on_character(e, code);
        draw_text(e);
    }
    hide_cursor();
    select_window(saved_window);
    set_colors(saved.fg, saved.bg);
    show_wait();
}
