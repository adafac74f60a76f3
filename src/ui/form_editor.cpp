// The form editor: fixed-width fields typed over in place, moved between with the cursor
// keys, and ended by Esc, Enter, Tab or (in full mode) a command key.
#include "ui/form_editor.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/control_text.h"
#include "config/settings.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/key_bar.h"
#include "ui/key_map.h"
#include "ui/message_box.h"
#include "ui/windows.h"

Form form;

namespace {

struct CommandKey {
    int scan_code;
    int result;
};

// The keys that end a form in full mode.
constexpr CommandKey COMMAND_KEYS[] = {
    {SCAN_F1, FORM_CHANGE},
    {SCAN_F2, FORM_ADD},
    {SCAN_F3, FORM_DELETE},
    {SCAN_PAGE_UP, FORM_PREVIOUS},
    {SCAN_PAGE_DOWN, FORM_NEXT},
    {SCAN_F4, FORM_SEARCH},
    {SCAN_SHIFT_F4, FORM_SEARCH_AGAIN},
    {SCAN_CTRL_F4, FORM_SEARCH_AGAIN},
    {SCAN_ALT_F4, FORM_SEARCH_AGAIN},
    {SCAN_F5, FORM_SAVE},
};

constexpr KeyLegend FORM_LEGEND[] = {
    {"F1", "Change"}, {"F2", "Add"},   {"F3", "Delete"}, {"F4", "Search"},
    {"F5", "Save"},   {"F6", "Clear"}, {"Esc", "Done"},
};

constexpr int NO_RESULT = -1;

// A cell as the grid shows it: a kept raw byte as next_glyph shows a lone byte.
void draw_cell(char32_t c)
{
    if (c >= FORM_RAW_BYTE && c <= FORM_RAW_BYTE + 0xFF) {
        char byte = static_cast<char>(c - FORM_RAW_BYTE);
        next_glyph(&byte, 1, c);
    }
    console_put_character(c);
}

void draw_cells(const FormField& f)
{
    console_goto(f.column + f.text_offset, f.row);
    for (int i = 0; i < f.width; ++i)
        draw_cell(f.text[i]);
}

void draw_field(const FormField& f)
{
    console_goto(f.column, f.row);
    console_write(f.label);
    console_write(" [");
    draw_cells(f);
    console_write("]");
}

// Shift the cells after the cursor one place left and blank the last one.
void delete_cell(FormField& f)
{
    std::memmove(f.text + f.cursor, f.text + f.cursor + 1,
                 static_cast<std::size_t>(f.width - f.cursor - 1) * sizeof f.text[0]);
    f.text[f.width - 1] = ' ';
    draw_cells(f);
}

void type_character(FormField& f, char32_t c)
{
    f.text[f.cursor] = c;
    console_goto(f.column + f.text_offset + f.cursor, f.row);
    draw_cell(c);
    if (f.cursor < f.width - 1)
        ++f.cursor;
}

int on_character(FormField& f, uint32_t c)
{
    if (is_typed_character(c)) {
        type_character(f, static_cast<char32_t>(c));
    } else if (c == CHAR_BACKSPACE && f.cursor > 0) {
        --f.cursor;
        delete_cell(f);
    } else if (c == CHAR_TAB || c == CHAR_ENTER) {
        return FORM_ACCEPT;
    } else if (c == CHAR_ESC) {
        return FORM_DONE;
    }
    return NO_RESULT;
}

// The first width characters of a UTF-8 text into the cells, a byte of no valid
// sequence kept as it is.
void fill_cells(FormField& f, const char* text)
{
    std::size_t length = std::strlen(text);
    std::size_t at = 0;
    for (int i = 0; i < f.width && at < length; ++i) {
        const auto* s = reinterpret_cast<const unsigned char*>(text + at);
        char32_t cp = 0;
        std::size_t n = s[0] < 0x80 ? 0 : utf8_sequence(s, length - at, cp);
        f.text[i] = n > 0 ? cp : (s[0] < 0x80 ? s[0] : FORM_RAW_BYTE + s[0]);
        at += n > 0 ? n : 1;
    }
}

// A cell's bytes in the field's text; returns how many.
std::size_t cell_bytes(char32_t c, char* out)
{
    if (c >= FORM_RAW_BYTE && c <= FORM_RAW_BYTE + 0xFF) {
        out[0] = static_cast<char>(c - FORM_RAW_BYTE);
        return 1;
    }
    return unicode_to_utf8(c, out);
}

int command_of(int code)
{
    for (const CommandKey& k : COMMAND_KEYS)
        if (k.scan_code == code)
            return k.result;
    return NO_RESULT;
}

int on_scan_code(int& current, int code, bool full)
{
    FormField& f = form.fields[current];
    int command = command_of(code);
    if (command != NO_RESULT)
        return full ? command : NO_RESULT;
    if (code == SCAN_F6) {
        std::fill(f.text, f.text + f.width, U' ');
        f.cursor = 0;
        draw_cells(f);
    } else if (code == SCAN_LEFT && f.cursor > 0) {
        --f.cursor;
    } else if (code == SCAN_RIGHT && f.cursor < f.width - 1) {
        ++f.cursor;
    } else if (code == SCAN_UP && current > 0) {
        --current;
    } else if (code == SCAN_DOWN && current < form.count - 1) {
        ++current;
    } else if (code == SCAN_HOME) {
        current = 0;
    } else if (code == SCAN_END) {
        current = form.count - 1;
    } else if (code == SCAN_DELETE) {
        delete_cell(f);
    }
    return NO_RESULT;
}

}  // namespace

void reset_form() { form.count = 0; }

void add_field(int column, int row, int width, const char* label, const char* text)
{
    if (form.count >= FORM_FIELD_MAX)
        return;
    FormField& f = form.fields[form.count++];
    if (width < 1)
        width = 1;
    if (width > FORM_WIDTH_MAX)
        width = FORM_WIDTH_MAX;
    f.column = static_cast<int16_t>(column);
    f.row = static_cast<int16_t>(row);
    f.width = static_cast<int16_t>(width);
    f.cursor = 0;
    std::size_t label_len = strnlen(label, FORM_LABEL_MAX);
    std::memcpy(f.label, label, label_len);
    f.label[label_len] = '\0';
    f.text_offset = static_cast<int16_t>(label_len + 2);
    std::fill(std::begin(f.text), std::end(f.text), U' ');
    fill_cells(f, text);
}

int run_form(bool full)
{
    for (int i = 0; i < form.count; ++i)
        draw_field(form.fields[i]);
    draw_form_key_bar(full);
    show_cursor();
    clear_wait();
    int current = 0;
    int result = form.count == 0 ? FORM_DONE : NO_RESULT;
    while (result == NO_RESULT) {
        FormField& f = form.fields[current];
        if (f.cursor > f.width - 1)
            f.cursor = static_cast<int16_t>(f.width - 1);
        if (f.cursor < 0)
            f.cursor = 0;
        console_goto(f.column + f.text_offset + f.cursor, f.row);
        bool extended = false;
        uint32_t code = read_key(extended);
        result =
            extended ? on_scan_code(current, static_cast<int>(code), full) : on_character(f, code);
    }
    hide_cursor();
    show_wait();
    return result;
}

const char* field_text(const char* label)
{
    form.value[0] = '\0';
    for (int i = 0; i < form.count; ++i) {
        const FormField& f = form.fields[i];
        if (std::strcmp(f.label, label) != 0)
            continue;
        int n = f.width;
        while (n > 0 && f.text[n - 1] == U' ')
            --n;
        std::size_t length = 0;
        for (int i = 0; i < n; ++i)
            length += cell_bytes(f.text[i], form.value + length);
        form.value[length] = '\0';
        break;
    }
    return form.value;
}

void draw_form_key_bar(bool full)
{
    // The full bar, or only its last legend.
    draw_key_legends(full ? FORM_LEGEND : FORM_LEGEND + 6, full ? 7 : 1, true);
}
