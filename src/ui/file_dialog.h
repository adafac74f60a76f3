// The file selection dialog of "Check Doc".
#pragma once
#include <cstddef>

void init_file_dialog();
// True when a file was chosen; its path is then in out.
bool select_file(char* out, std::size_t size);
// Fill the entry list from a directory and pattern; true when the list is empty.
bool build_file_list(const char* path);
// DOS wildcard match of a file name, letters compared without regard to case.
bool match_dos_pattern(const char* pattern, const char* name);
