// Code page 437: the Unicode glyph of every byte of the console grid, and a
// plain ASCII stand-in for terminals that cannot show Unicode.
#pragma once
#include <cstddef>

// The Unicode code point drawn for a CP437 byte (0 is drawn as a blank).
char32_t cp437_to_unicode(unsigned char c);
// A printable ASCII character that stands in for a CP437 byte.
char cp437_to_ascii(unsigned char c);
// Writes the UTF-8 form of a CP437 byte's glyph into out (room for 4 bytes);
// returns the number of bytes written.
std::size_t cp437_to_utf8(unsigned char c, char* out);

// Decode the character at text (length bytes available, at least 1): a valid UTF-8
// sequence, else one byte. Returns its byte count and sets glyph to the code page 437
// character that shows it ('?' when it has none; a lone byte 0xA0-0xFF is read as Latin-1).
std::size_t next_glyph(const char* text, std::size_t length, unsigned char& glyph);
// Number of characters (as next_glyph counts them) in the first length bytes of text.
std::size_t glyph_count(const char* text, std::size_t length);
