// A form of labelled fixed-width fields, ended by a command key.
#pragma once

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

void reset_form();
void add_field(int column, int row, int width, const char* label, const char* text);
int run_form(bool full);
const char* field_text(const char* label);
void draw_form_key_bar(bool full);
