// The form editor: fixed-width fields typed over in place, moved between with the cursor
// keys, and ended by Esc, Enter, Tab or (in full mode) a command key.
#include "ui/form_editor.h"

#include <cstring>

#include "config/settings.h"
#include "ui/console.h"
#include "ui/key_bar.h"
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

void draw_cells(const FormField& f)
{
    console_goto(f.column + f.text_offset, f.row);
    for (int i = 0; i < f.width; ++i)
        console_put_glyph(static_cast<unsigned char>(f.text[i]));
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
    std::memmove(f.text + f.cursor, f.text + f.cursor + 1, f.width - f.cursor - 1);
    f.text[f.width - 1] = ' ';
    draw_cells(f);
}

void type_character(FormField& f, char c)
{
    f.text[f.cursor] = c;
    console_goto(f.column + f.text_offset + f.cursor, f.row);
    console_put_glyph(static_cast<unsigned char>(c));
    if (f.cursor < f.width - 1)
        ++f.cursor;
}

int on_character(FormField& f, int c)
{
    if (c >= 32 && c <= 126) {
        type_character(f, static_cast<char>(c));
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
        std::memset(f.text, ' ', f.width);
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
    std::size_t text_len = strnlen(text, static_cast<std::size_t>(width));
    std::memset(f.text, ' ', sizeof f.text);
    std::memcpy(f.text, text, text_len);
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
        int code = read_key(extended);
        result = extended ? on_scan_code(current, code, full) : on_character(f, code);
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
        while (n > 0 && f.text[n - 1] == ' ')
            --n;
        std::memcpy(form.value, f.text, n);
        form.value[n] = '\0';
        break;
    }
    return form.value;
}

void draw_form_key_bar(bool full)
{
    // The full bar, or only its last legend.
    draw_key_legends(full ? FORM_LEGEND : FORM_LEGEND + 6, full ? 7 : 1, true);
}
