// The Unicode facts that UTF-8 reading needs, from utf8proc: decoding one
// character, whether it is a letter or a combining mark, full case folding of
// a word and the base letter of an accented one.
#pragma once
#include <cstdint>

// What a character is to the reader.
enum CharKind : uint8_t {
    CHAR_OTHER = 0,   // a separator, unless it is ASCII or typographic punctuation
    CHAR_LETTER = 1,  // general category L
    CHAR_MARK = 2,    // general category M: part of a word after a letter
};

// The character whose UTF-8 bytes begin at p (available bytes there, at least
// 1): its length in bytes, with code set; or -1 for a sequence that is not
// valid UTF-8 (code is then -1), of which one byte is to be passed over.
int decode_utf8(const unsigned char* p, int available, int32_t& code);
CharKind char_kind(int32_t code);
// The number of bytes the character led by this byte takes (1 for a byte
// that leads no character, a stray continuation byte among them).
constexpr int utf8_length_of_lead(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    return 1;
}
// Whether the n bytes at p hold a byte from 0x80 up.
bool has_high_byte(const char* p, int n);
// The n bytes at in (valid UTF-8) case folded in full and composed (NFC),
// into out (capacity bytes, a NUL after them): their length, or -1 when
// they do not fit.
// (Characters of two bytes are asked of utf8proc once and kept.)
int fold_utf8(const char* in, int n, char* out, int capacity);
// The same, every character asked of utf8proc: what fold_utf8 must give.
int fold_utf8_by_library(const char* in, int n, char* out, int capacity);
// Whether the character at p (NUL-terminated UTF-8) is a small letter: one
// of a script with capitals, written small.
bool is_small_letter_at(const char* p);
// The bytes of the UTF-8 letter (and the combining marks after it) that p
// begins (NUL-terminated), or 0 when p begins no letter from 0x80 up.
int utf8_letter_length(const char* p);
// Whether two NUL-terminated texts are the same when case folded in full.
bool same_folded(const char* a, const char* b);
// The letter an accented letter is written on, lower case: e for é and É,
// i for ï; a letter without accent stands for itself.
int32_t base_letter(int32_t code);
// Whether the base letter is a vowel: a, e, i, o, u, y, and the vowels of the
// Greek and Cyrillic alphabets.
bool is_vowel_letter(int32_t base);
