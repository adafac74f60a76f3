// The form editor.
#include "ui/form_editor.h"

void reset_form() {}
void add_field(int, int, int, const char*, const char*) {}
int run_form(bool) { return FORM_DONE; }
const char* field_text(const char*) { return ""; }
void draw_form_key_bar(bool) {}
