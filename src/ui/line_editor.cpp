// The one-line editor on the bottom row.
#include "ui/line_editor.h"

void edit_line(const char*, char*, std::size_t) {}
