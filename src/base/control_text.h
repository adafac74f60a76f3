// Control characters in text from outside (a file name, a phrase, TERM) that goes
// to a terminal which is not our grid: standard error, or the batch output when it
// is a terminal. A terminal acts on a control character, so those are shown
// escaped; every other character, valid UTF-8 included, passes as it is.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The valid UTF-8 sequence at s (length bytes available, at least 1): its byte
// count, with its code point in cp; 0 when s does not begin with one.
std::size_t utf8_sequence(const unsigned char* s, std::size_t length, char32_t& cp);

// One character of a text: a valid UTF-8 sequence, else a single byte.
struct TextUnit {
    std::size_t length;  // its bytes, at least 1
    bool control;        // C0 (0x00-0x1F), DEL, or C1 (U+0080-U+009F in UTF-8, or
                         // a byte 0x80-0x9F of no valid sequence)
};

// The character at the start of text (length at least 1).
TextUnit next_text_unit(const char* text, std::size_t length);

// Appends text to out, each byte of every control character written as \xhh.
void append_escaped(std::string& out, std::string_view text);
