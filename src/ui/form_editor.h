// A form of labelled fixed-width fields, ended by a command key.
#pragma once
#include <cstdint>

constexpr int FORM_ADD = 0;
constexpr int FORM_CHANGE = 1;
constexpr int FORM_DELETE = 2;
constexpr int FORM_PREVIOUS = 3;
constexpr int FORM_NEXT = 4;
constexpr int FORM_SEARCH = 7;
constexpr int FORM_SEARCH_AGAIN = 8;
constexpr int FORM_SAVE = 9;
constexpr int FORM_DONE = 10;
constexpr int FORM_ACCEPT = 11;  // Enter or Tab: the fields were edited, no command

constexpr int FORM_FIELD_MAX = 16;
constexpr int FORM_WIDTH_MAX = 49;
constexpr int FORM_LABEL_MAX = 32;

// A field's cell holding a byte of its text that begins no valid UTF-8 sequence, kept so
// that the text comes back as it went in: FORM_RAW_BYTE plus the byte (a lone
// surrogate, which no character is).
constexpr char32_t FORM_RAW_BYTE = 0xDC00;

// One field: the label at column, row of the current window, then " [", the cells, "]".
// Every cell holds one character of the text; a field's width counts characters.
struct FormField {
    int16_t column, row;  // 1-based, relative to the window the form is drawn in
    int16_t width;        // 1 to FORM_WIDTH_MAX cells
    int16_t cursor;       // cell under the cursor, kept per field
    char label[FORM_LABEL_MAX + 1];
    int16_t text_offset;            // label length + 2: from column to the first cell
    char32_t text[FORM_WIDTH_MAX];  // exactly width cells, blank padded
};

// The fields of the form being edited, and the buffer field_text returns.
struct Form {
    FormField fields[FORM_FIELD_MAX];
    int16_t count;
    char value[FORM_WIDTH_MAX * 4 + 1];  // UTF-8: up to four bytes a cell
};

extern Form form;

// Empty the field table before the fields of a new form are added.
void reset_form();
// Append a field holding the first width characters of text; a 17th field is ignored.
void add_field(int column, int row, int width, const char* label, const char* text);
// Draw and edit the form in the current window; returns the FORM_* code of the key that
// ended it. Full mode: the function keys end it too; reduced mode: only Esc, Enter, Tab.
int run_form(bool full);
// The text of the first field with this label as UTF-8, trailing blanks removed, in a
// buffer that the next call overwrites.
const char* field_text(const char* label);
// The form's key legend on row 25: the full bar, or only Esc Done.
void draw_form_key_bar(bool full);
