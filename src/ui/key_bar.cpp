// Key reading, key names, and the function-key bar on the bottom row that
// serves as every menu.
#include "ui/key_bar.h"

#include <cstdio>
#include <cstring>

#include "ui/console.h"
#include "ui/message_box.h"
#include "ui/windows.h"

KeyBarEntry key_bar[KEY_BAR_SLOTS];
ColorPair key_bar_colors = {1, 7};

namespace {

struct KeyNameRow {
    bool extended;
    int code;
    const char* name;
};

constexpr KeyNameRow KEY_NAMES[] = {
    {true, SCAN_F1, "F1"},
    {true, SCAN_F2, "F2"},
    {true, SCAN_F3, "F3"},
    {true, SCAN_F4, "F4"},
    {true, SCAN_F5, "F5"},
    {true, SCAN_F6, "F6"},
    {true, SCAN_F7, "F7"},
    {true, SCAN_F8, "F8"},
    {true, SCAN_F9, "F9"},
    {true, SCAN_F10, "F10"},
    {true, SCAN_HOME, "Home"},
    {true, SCAN_UP, "<Up>"},
    {true, SCAN_PAGE_UP, "PageUp"},
    {true, SCAN_LEFT, "<-"},
    {true, SCAN_RIGHT, "->"},
    {true, SCAN_END, "End"},
    {true, SCAN_DOWN, "<Down>"},
    {true, SCAN_PAGE_DOWN, "PageDown"},
    {true, SCAN_INSERT, "Insert"},
    {true, SCAN_DELETE, "Delete"},
    {false, CHAR_BACKSPACE, "Backspace"},
    {false, CHAR_TAB, "Tab"},
    {false, CHAR_ENTER, "Enter"},
    {false, CHAR_ESC, "Esc"},
};

// The first entry in use that answers to the key, or -1.
int matching_slot(const KeyStroke& key)
{
    for (int slot = 0; slot < KEY_BAR_SLOTS; ++slot) {
        const KeyBarEntry& e = key_bar[slot];
        if (e.in_use && e.extended == key.extended && e.code == key.code)
            return slot;
    }
    return -1;
}

void draw_key_bar()
{
    for (const KeyBarEntry& e : key_bar) {
        if (!e.in_use || !e.shown)
            continue;
        write_key_legend(KeyLegend{key_name(e.code, e.extended), e.label}, true);
    }
}

}  // namespace

void write_key_legend(const KeyLegend& legend, bool bright_blank)
{
    set_highlight(1);
    console_write(legend.key);
    if (bright_blank)
        console_write(" ");
    set_highlight(0);
    console_printf("%s%s  ", bright_blank ? "" : " ", legend.label);
}

void draw_key_legends(const KeyLegend* legends, int count, bool bright_blank)
{
    int saved_window = current_window();
    ColorPair saved = get_colors();
    ColorPair bar = fkey_colors();
    select_window(WIN_KEYBAR);
    set_colors(bar.fg, bar.bg);
    console_clear();
    for (int i = 0; i < count; ++i)
        write_key_legend(legends[i], bright_blank);
    select_window(saved_window);
    set_colors(saved.fg, saved.bg);
}

uint32_t read_key(bool& extended)
{
    int c = console_read_byte();
    extended = c == 0;
    if (extended)
        c = console_read_byte();
    return static_cast<uint32_t>(c);
}

KeyStroke read_keystroke()
{
    KeyStroke key{};
    key.code = read_key(key.extended);
    return key;
}

const char* key_name(int code, bool extended)
{
    for (const KeyNameRow& row : KEY_NAMES)
        if (row.extended == extended && row.code == code)
            return row.name;
    return "Unknown";
}

void init_key_bar()
{
    key_bar_colors = fkey_colors();
    clear_key_bar();
}

void clear_key_bar()
{
    for (KeyBarEntry& e : key_bar)
        e.in_use = false;
    select_window(WIN_KEYBAR);
    set_colors(key_bar_colors.fg, key_bar_colors.bg);
    console_clear();
}

int add_key(const char* label, int code, bool extended, int result)
{
    if (!label)
        label = "";
    bool shown = true;
    int free_slot = -1;
    for (int slot = 0; slot < KEY_BAR_SLOTS; ++slot) {
        const KeyBarEntry& e = key_bar[slot];
        if (e.in_use && std::strcmp(e.label, label) == 0)
            shown = false;
        if (!e.in_use && free_slot < 0)
            free_slot = slot;
    }
    if (free_slot < 0)
        return 0;  // all ten in use: callers never add that many
    KeyBarEntry& e = key_bar[free_slot];
    std::snprintf(e.label, sizeof e.label, "%s", label);
    e.in_use = true;
    e.extended = extended;
    e.code = static_cast<uint16_t>(code);
    e.shown = shown;
    e.result = static_cast<int16_t>(result);
    return 0;
}

int run_key_bar()
{
    select_window(WIN_KEYBAR);
    set_colors(key_bar_colors.fg, key_bar_colors.bg);
    draw_key_bar();
    clear_wait();
    int slot = -1;
    while (slot < 0)
        slot = matching_slot(read_keystroke());
    show_wait();
    return key_bar[slot].result;
}
