// The word facts of a raw token, learnt from its characters in one pass: its
// norm, the word test, the syllables, whether it holds a bracket or a quotation
// mark and whether a sentence mark ends it. The one rule for all of them: the
// reader's ASCII and UTF-8 paths and the public word tests (token.h) all come here.
#pragma once
#include "base/bits.h"
#include "base/letters.h"
#include "base/simd.h"
#include "text/token.h"
#include <cstdint>

// Character classes of the bytes of a document, one table lookup per byte.
enum : unsigned char {
    CLASS_WORD = 1,    // a word character: printable ASCII but the hyphen
    CLASS_LETTER = 2,  // A-Z, a-z
    CLASS_VOWEL = 4,   // a, e, i, o, u, y in either case
    CLASS_TALLY = 8,   // a bracket or a double quotation mark
    CLASS_APOSTROPHE = 16,
    CLASS_STOP = 32,  // a full stop, exclamation mark or question mark, or the end of a text
};

constexpr unsigned char class_of(int c)
{
    unsigned char k = 0;
    if (c >= 0x21 && c <= 0x7E && c != '-')
        k |= CLASS_WORD;
    int lower = c | 0x20;
    bool letter = is_letter(static_cast<char>(c));
    if (letter)
        k |= CLASS_LETTER;
    if (letter && (lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u' ||
                   lower == 'y'))
        k |= CLASS_VOWEL;
    if (c == '(' || c == ')' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"')
        k |= CLASS_TALLY;
    if (c == '\'')
        k |= CLASS_APOSTROPHE;
    if (c == '.' || c == '!' || c == '?' || c == '\0')
        k |= CLASS_STOP;
    return k;
}

struct ClassTable {
    unsigned char of[256];
};

constexpr ClassTable make_class_table()
{
    ClassTable t{};
    for (int c = 0; c < 256; ++c)
        t.of[c] = class_of(c);
    return t;
}

inline constexpr ClassTable CLASSES = make_class_table();

inline bool is_word_char(unsigned char c) { return (CLASSES.of[c] & CLASS_WORD) != 0; }

// The set bits of each byte value.
struct ByteBits {
    unsigned char of[256];
};

constexpr ByteBits make_byte_bits()
{
    ByteBits t{};
    for (int c = 0; c < 256; ++c)
        t.of[c] = static_cast<unsigned char>(bit_count(static_cast<uint64_t>(c)));
    return t;
}

inline constexpr ByteBits BITS_OF_BYTE = make_byte_bits();

// What a pass over the bytes learns of one raw token besides its text and norm.
struct RawFacts {
    int64_t end;    // just past its last byte (a dropped 40th character included)
    int64_t after;  // the reading position after it (its separator taken)
    uint8_t norm_length;
    uint8_t syllables;  // count_syllables
    bool word;          // is_word
    bool tally;         // holds a bracket or a double quotation mark
    bool sentence_end;  // a sentence mark ends it (the abbreviation test still to come)
};

// The strict-words setting, as the reader copied it for the document.
extern bool strict_word_test;

// is_word from the length m of a norm and the bits of its letters and vowels
// among some characters, which lowered holds lowered (in norm's order or not).
inline bool word_of(int m, uint64_t letters, uint64_t vowels, const char* lowered)
{
    if (m > 30)
        return false;
    if (!strict_word_test)
        return true;
    if (letters == 0 || vowels == 0)
        return false;
    if ((letters & (letters - 1)) == 0) {
        char only = lowered[__builtin_ctzll(letters)];
        return only == 'a' || only == 'i' || only == 'o';
    }
    return true;
}

// count_syllables from the bits of the vowels of a norm m characters long:
// runs of vowels and of other characters alternate, so a norm that begins with
// a vowel has one syllable per run of others after its start, any other norm
// one per run of vowels; at least one.
inline int syllables_of(int m, uint64_t vowels)
{
    uint64_t all = (uint64_t{1} << m) - 1;
    uint64_t others = ~vowels & all;
    // (The first character begins a run of its own kind, which is not counted.
    // Which kind is selected with a mask: whether a word begins with a vowel is
    // no pattern a processor's branch prediction can learn.)
    uint64_t first_vowel = uint64_t{0} - (vowels & 1);
    uint64_t begun =
        ((others & ~(others << 1)) & first_vowel) | ((vowels & ~(vowels << 1)) & ~first_vowel);
    // Most norms are short enough for two lookups of the set bits of a byte.
    int syllables = m <= 16 ? BITS_OF_BYTE.of[begun & 0xFF] + BITS_OF_BYTE.of[(begun >> 8) & 0xFF]
                            : bit_count(begun);
    return syllables == 0 ? 1 : syllables;
}

// The word test and the syllables from norm's letters and vowels: bit i of
// letters and vowels tells about norm[i]; m is the length of norm.
inline void learn_word_facts(const char* norm, int m, uint64_t letters, uint64_t vowels,
                             RawFacts& f)
{
    f.norm_length = static_cast<uint8_t>(m);
    f.word = word_of(m, letters, vowels, norm);
    f.syllables = static_cast<uint8_t>(syllables_of(m, vowels));
}

// What sixteen characters of a text are: bit i of each mask tells about character i.
struct SixteenClasses {
    Bytes16 lowered;  // OR 0x20 lowers a letter and leaves the apostrophe, 0x27, as it is
    uint64_t letters;
    uint64_t apostrophes;
    uint64_t vowels;
};

inline SixteenClasses class_sixteen(const char* text)
{
    Bytes16 v = load16(text);
    Bytes16 lower = lower16(v);
    uint64_t letters = letter_mask(lower);
    return {lower, letters, equal_mask(v, '\''), vowel_mask(lower) & letters};
}

// The characters left out of norm (bit i of left_out: chars[i], of n
// characters): whether one is a bracket or a double quotation mark, and whether
// the first sentence mark among them ends the token (or stands before a final
// quotation mark).
inline void learn_marks(const char* chars, int n, uint64_t left_out, RawFacts& f)
{
    unsigned char seen = 0;
    int stop = -1;
    for (uint64_t bits = left_out; bits != 0; bits &= bits - 1) {
        int i = __builtin_ctzll(bits);
        unsigned char k = CLASSES.of[static_cast<unsigned char>(chars[i])];
        seen |= k;
        if ((k & CLASS_STOP) && stop < 0)
            stop = i;
    }
    f.tally = (seen & CLASS_TALLY) != 0;
    f.sentence_end = stop >= 0 && (stop == n - 1 || chars[stop + 1] == '"');
}

// learn_raw_token for the common token: at most 16 characters, whose letters and
// apostrophes stand together (a word, perhaps with a bracket or quotation mark
// before it and a comma or full stop after it), so that norm is a run of its
// characters lowered. False for any other token, which learn_token_at_once then
// learns. chars holds the text and can be read sixteen bytes past any
// character of it.
[[gnu::always_inline]] inline bool learn_short_token(Token& image, const char* chars, int n,
                                                     RawFacts& f)
{
    if (n > 16)
        return false;
    SixteenClasses c = class_sixteen(chars);
    uint64_t valid = (uint64_t{1} << n) - 1;
    uint64_t letters = c.letters & valid;
    uint64_t apostrophes = c.apostrophes & valid;
    uint64_t keep = letters | apostrophes;
    int from = keep == 0 ? 0 : __builtin_ctzll(keep);  // the first kept character
    uint64_t run = keep >> from;
    if ((run & (run + 1)) != 0)
        return false;  // a kept character after one left out
    int m = __builtin_ctzll(run + 1);
    if (apostrophes & (uint64_t{1} << (n - 1)))
        --m;  // a final apostrophe stays out of norm
    // norm is m characters lowered from the first kept one on, then zeros.
    Bytes16 lowered = c.lowered;
    if (from > 0)
        lowered = lower16(load16(chars + from));
    store16(image.norm, and16(lowered, first_bytes(m)));
    store16(image.norm + 16, zero16());
    image.plain = keep == valid;
    learn_marks(chars, n, valid & ~keep, f);
    learn_word_facts(image.norm, m, letters >> from, (c.vowels & valid) >> from, f);
    return true;
}

// learn_raw_token for any other token (digits or marks among its letters, or
// more than 16 characters), from its text.
void learn_token_at_once(Token& image, int n, RawFacts& f);

// The bytes a norm may take, its NUL included.
constexpr int TOKEN_NORM_BYTES = static_cast<int>(sizeof(Token::norm));

// What a norm of UTF-8 reading holds, one position per character (a combining
// mark is part of the letter before it): bit i of letters and vowels tells
// about character i, bases[i] is its base letter when that is ASCII (else 1).
struct Utf8NormFacts {
    int m;
    uint64_t letters;
    uint64_t vowels;
    char bases[64];
};

// The norm of a text of UTF-8 reading (n bytes, valid UTF-8): its letters,
// marks and inner apostrophes, case folded in full and composed, into norm
// (TOKEN_NORM_BYTES); its length in bytes, or -1 when it does not fit (no
// word's norm is that long).
int utf8_norm(const char* text, int n, char* norm);
Utf8NormFacts utf8_norm_facts(const char* norm, int length);
inline int syllables_of(const Utf8NormFacts& u) { return syllables_of(u.m, u.vowels); }
// learn_raw_token for a token of UTF-8 reading whose text (n bytes) holds a
// byte from 0x80 up: the same rules, by characters.
void learn_utf8_token(Token& image, int n, RawFacts& f);

// Build norm from the text of a raw token (n characters, 1 to 39) and learn the
// word facts. chars holds the same characters as the text (the bytes it was
// copied from, so that a short token is classed without waiting for the stores
// just made) and can be read sixteen bytes past any of them.
[[gnu::always_inline]] inline void learn_raw_token(Token& image, const char* chars, int n,
                                                   RawFacts& f)
{
    if (n > TOKEN_TEXT_MAX)
        n = TOKEN_TEXT_MAX;  // never so: the text is at most this long
    if (learn_short_token(image, chars, n, f))
        return;
    learn_token_at_once(image, n, f);
}

// The first n characters at bytes (at most 39; 48 can be read there) as the
// token's text, zeros after them, in whole sixteen-byte stores.
inline void store_text(Token& image, const unsigned char* bytes, int n)
{
    static_assert(sizeof image.text >= 48);
    for (int at = 0; at < 48; at += 16)
        store16(image.text + at, and16(load16(bytes + at), first_bytes(n - at)));
}
