// Editing one line of text after a prompt on the bottom row; only Enter ends it.
#pragma once
#include <cstddef>

void edit_line(const char* prompt, char* buffer, std::size_t max_len);
