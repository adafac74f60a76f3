// Editing one line of text after a prompt on the bottom row; only Enter ends it.
// Also the glyph helpers that show names and paths legibly on the code page 437 grid.
#pragma once
#include <cstddef>

// Edit buffer (room for max_len + 1 bytes) in place after the prompt on row 25. Always
// inserts; a text wider than the row scrolls sideways so the cursor stays visible.
void edit_line(const char* prompt, char* buffer, std::size_t max_len);

// Decode the character at text (length bytes available, at least 1): a valid UTF-8
// sequence, else one byte. Returns its byte count and sets glyph to the code page 437
// character that shows it ('?' when it has none; a lone byte 0xA0-0xFF is read as Latin-1).
std::size_t next_glyph(const char* text, std::size_t length, unsigned char& glyph);
// Number of characters (as next_glyph counts them) in the first length bytes of text.
std::size_t glyph_count(const char* text, std::size_t length);
// Write one glyph at the cursor of the current window and move the cursor one column
// right; the bytes the console acts on (7, 10, 13) are shown as their glyphs as well.
void put_glyph(unsigned char glyph);
