// Editing one line of text after a prompt on the bottom row; only Enter ends it.
#pragma once
#include <cstddef>

// Edit buffer (room for max_len + 1 bytes) in place after the prompt on row 25. Always
// inserts; a text wider than the row scrolls sideways so the cursor stays visible.
// The text is UTF-8: a typed character is one cell, and one whose bytes would pass
// max_len is refused whole with the bell.
void edit_line(const char* prompt, char* buffer, std::size_t max_len);
