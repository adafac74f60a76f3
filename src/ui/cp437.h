// Code page 437: the Unicode glyph of each of the program's own bytes (its rules,
// bullets and blocks), a plain ASCII stand-in for terminals that cannot show Unicode,
// and the one-cell character the console grid keeps for each character of a text.
#pragma once
#include <cstddef>

// What a cell shows for a character that takes two columns or none on a terminal (a
// wide CJK character, a combining mark), or that no terminal should be sent (a format
// character, an unassigned code point): the replacement character, one column wide.
constexpr char32_t CELL_STAND_IN = 0xFFFD;

// The Unicode code point drawn for a CP437 byte (0 is drawn as a blank).
char32_t cp437_to_unicode(unsigned char c);
// A printable ASCII character that stands in for a CP437 byte.
char cp437_to_ascii(unsigned char c);
// Writes the UTF-8 form of a CP437 byte's glyph into out (room for 4 bytes);
// returns the number of bytes written.
std::size_t cp437_to_utf8(unsigned char c, char* out);
// The CP437 byte whose glyph is the code point u, or -1 when the code page has none
// (a blank is 0x20, never 0).
int unicode_to_cp437(char32_t u);
// Writes the UTF-8 form of a code point (at most 0x10FFFF) into out (room for 4 bytes);
// returns the number of bytes written.
std::size_t unicode_to_utf8(char32_t u, char* out);

// Whether a terminal may be sent the code point at all: none of the control, format,
// surrogate, private-use or unassigned code points, nor the line and paragraph
// separators, nor anything past U+10FFFF.
bool showable_code_point(char32_t u);
// The character a cell shows for the code point u: itself when a terminal gives it one
// column; the CP437 glyph of a C0 control or DEL (nothing in a text drives the terminal);
// '?' for a C1 control; CELL_STAND_IN for any other character of no width, or of two.
char32_t cell_character(char32_t u);

// Decode the character at text (length bytes available, at least 1): a valid UTF-8
// sequence, else one byte. Returns its byte count and sets glyph to the character of
// the one cell that shows it (cell_character; a lone byte 0xA0-0xFF is read as
// Latin-1, a lone byte 0x80-0x9F shows as '?').
std::size_t next_glyph(const char* text, std::size_t length, char32_t& glyph);
// Number of characters (as next_glyph counts them) in the first length bytes of text.
std::size_t glyph_count(const char* text, std::size_t length);
