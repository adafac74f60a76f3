// The file selection dialog.
#include "ui/file_dialog.h"

void init_file_dialog() {}
bool select_file(char*, std::size_t) { return false; }
bool build_file_list(const char*) { return true; }
bool match_dos_pattern(const char*, const char*) { return false; }
