// The word facts of any token that is not the common short word, and the
// public word tests, built on the same classing.
#include "text/word_facts.h"

#include <strings.h>

#include <cstring>

#include "text/unicode_letters.h"

bool strict_word_test = false;

namespace {

// class_sixteen for the first n characters of a text of 48 bytes, sixteen at a
// time, with the lowered characters stored at lowered (48 bytes too).
SixteenClasses class_text(const char* text, int n, char* lowered)
{
    SixteenClasses c = class_sixteen(text);
    store16(lowered, c.lowered);
    for (int at = 16; at < n; at += 16) {
        SixteenClasses more = class_sixteen(text + at);
        store16(lowered + at, more.lowered);
        c.letters |= more.letters << at;
        c.apostrophes |= more.apostrophes << at;
        c.vowels |= more.vowels << at;
    }
    return c;
}

// The kept characters (bits of keep) of lowered, in order, into norm (48 bytes,
// zero): the norm of a text, a final apostrophe left out. Returns its length.
int gather_norm(const char* lowered, uint64_t keep, bool final_apostrophe, char* norm)
{
    int m = 0;
    for (uint64_t bits = keep; bits != 0; bits &= bits - 1)
        norm[m++] = lowered[__builtin_ctzll(bits)];
    if (final_apostrophe)
        norm[--m] = '\0';
    return m;
}

// The bits of a norm's letters and vowels, from its m characters.
struct NormBits {
    uint64_t letters;
    uint64_t vowels;
};

NormBits norm_bits(const char* norm, int m)
{
    char lowered[48];
    SixteenClasses c = class_text(norm, m, lowered);
    uint64_t valid = (uint64_t{1} << m) - 1;
    return {c.letters & valid, c.vowels & valid};
}

int norm_length(const Token& token)
{
    return static_cast<int>(strnlen(token.norm, sizeof token.norm));
}

// The facts of a token that is no word: no norm, one syllable, no sentence end.
inline void set_no_word(Token& image, RawFacts& f)
{
    std::memset(image.norm, 0, TOKEN_SHORT_BYTES);
    f.word = false;
    f.norm_length = 0;
    f.syllables = 1;
    f.sentence_end = false;
}

}  // namespace

[[gnu::noinline]] void learn_token_at_once(Token& image, int n, RawFacts& f)
{
    image.plain = false;
    // text has room for three loads; what lies past its n characters is masked off.
    static_assert(sizeof image.text >= 48 && sizeof image.norm >= TOKEN_SHORT_BYTES);
    const char* text = image.text;
    char lowered[48];
    SixteenClasses c = class_text(text, n, lowered);
    uint64_t valid = (uint64_t{1} << n) - 1;
    uint64_t letters = c.letters & valid;
    uint64_t apostrophes = c.apostrophes & valid;
    uint64_t keep = letters | apostrophes;
    learn_marks(text, n, valid & ~keep, f);
    bool final_apostrophe = (apostrophes >> (n - 1)) & 1;
    if (!word_of(bit_count(keep) - final_apostrophe, letters, c.vowels & valid, lowered)) {
        // No word (a path, a number, a rule of underscores): the reader passes
        // over it and only its tally counts, so its norm is not gathered.
        set_no_word(image, f);
        return;
    }
    char norm[48] = {};
    int m = gather_norm(lowered, keep, final_apostrophe, norm);
    NormBits bits = norm_bits(norm, m);
    std::memcpy(image.norm, norm, TOKEN_SHORT_BYTES);
    learn_word_facts(image.norm, m, bits.letters, bits.vowels, f);
}

int utf8_norm(const char* text, int n, char* norm)
{
    // The letters, marks and apostrophes in order: in a text of UTF-8 reading
    // every byte from 0x80 up belongs to a letter or a mark.
    char kept[TOKEN_TEXT_BYTES + 1];
    int k = 0;
    for (int i = 0; i < n && k < TOKEN_TEXT_BYTES; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 || (CLASSES.of[c] & (CLASS_LETTER | CLASS_APOSTROPHE)) != 0)
            kept[k++] = text[i];
    }
    if (n > 0 && text[n - 1] == '\'' && k > 0)
        --k;  // a final apostrophe stays out
    return fold_utf8(kept, k, norm, TOKEN_NORM_BYTES);
}

Utf8NormFacts utf8_norm_facts(const char* norm, int length)
{
    Utf8NormFacts u{};
    const unsigned char* p = reinterpret_cast<const unsigned char*>(norm);
    for (int i = 0; i < length && u.m < 63;) {
        int32_t code = p[i];
        int size = 1;
        if (code >= 0x80) {
            size = decode_utf8(p + i, length - i, code);
            if (size < 0) {
                code = 0;
                size = 1;
            }
        }
        i += size;
        uint64_t bit = uint64_t{1} << u.m;
        if (code < 0x80) {
            unsigned char k = CLASSES.of[code];
            if (k & CLASS_LETTER)
                u.letters |= bit;
            if (k & CLASS_VOWEL)
                u.vowels |= bit;
            u.bases[u.m++] = static_cast<char>(code);
            continue;
        }
        CharKind kind = char_kind(code);
        if (kind == CHAR_MARK && u.m > 0)
            continue;  // a combining mark is part of the letter before it
        if (kind == CHAR_LETTER) {
            int32_t base = base_letter(code);
            u.letters |= bit;
            if (is_vowel_letter(base))
                u.vowels |= bit;
            u.bases[u.m++] = base < 0x80 ? static_cast<char>(base) : '\x01';
        } else {
            u.bases[u.m++] = '\x01';
        }
    }
    return u;
}

void learn_utf8_token(Token& image, int n, RawFacts& f)
{
    image.plain = false;
    const char* text = image.text;
    // The marks: no byte of a letter is a bracket, quotation mark or stop.
    unsigned char seen = 0;
    int stop = -1;
    for (int i = 0; i < n; ++i) {
        unsigned char k = CLASSES.of[static_cast<unsigned char>(text[i])];
        seen |= k;
        if ((k & CLASS_STOP) && stop < 0)
            stop = i;
    }
    f.tally = (seen & CLASS_TALLY) != 0;
    f.sentence_end = stop >= 0 && (stop == n - 1 || text[stop + 1] == '"');
    std::memset(image.norm, 0, TOKEN_SHORT_BYTES);
    int length = utf8_norm(text, n, image.norm);
    Utf8NormFacts u{};
    if (length >= 0)
        u = utf8_norm_facts(image.norm, length);
    if (length < 0 || !word_of(u.m, u.letters, u.vowels, u.bases)) {
        set_no_word(image, f);
        return;
    }
    f.word = true;
    f.norm_length = static_cast<uint8_t>(length);
    f.syllables = static_cast<uint8_t>(syllables_of(u));
}

void normalize_token(Token& token)
{
    token.text[TOKEN_TEXT_BYTES] = '\0';
    int n = static_cast<int>(std::strlen(token.text));
    if (has_high_byte(token.text, n)) {
        std::memset(token.norm, 0, sizeof token.norm);
        if (utf8_norm(token.text, n, token.norm) < 0)
            std::memset(token.norm, 0, sizeof token.norm);
        return;
    }
    char lowered[48];
    SixteenClasses c = class_text(token.text, n, lowered);
    uint64_t valid = (uint64_t{1} << n) - 1;
    uint64_t apostrophes = c.apostrophes & valid;
    bool final_apostrophe = n > 0 && ((apostrophes >> (n - 1)) & 1);
    char norm[48] = {};
    gather_norm(lowered, (c.letters | apostrophes) & valid, final_apostrophe, norm);
    std::memcpy(token.norm, norm, TOKEN_SHORT_BYTES);
}

int token_text_length(const Token& token)
{
    for (int at = 0; at < 32; at += 16) {
        unsigned nul = equal_mask(load16(token.text + at), '\0');
        if (nul != 0)
            return at + __builtin_ctz(nul);
    }
    return 32 + static_cast<int>(strnlen(token.text + 32, TOKEN_TEXT_BYTES - 32));
}

bool is_word(const Token& token)
{
    int m = norm_length(token);
    if (has_high_byte(token.norm, m)) {
        Utf8NormFacts u = utf8_norm_facts(token.norm, m);
        return word_of(u.m, u.letters, u.vowels, u.bases);
    }
    NormBits bits = norm_bits(token.norm, m);
    return word_of(m, bits.letters, bits.vowels, token.norm);
}

uint16_t count_syllables(const Token& token)
{
    int m = norm_length(token);
    if (has_high_byte(token.norm, m))
        return static_cast<uint16_t>(syllables_of(utf8_norm_facts(token.norm, m)));
    return static_cast<uint16_t>(syllables_of(m, norm_bits(token.norm, m).vowels));
}

bool is_abbreviation(const Token& token)
{
    static constexpr const char* ABBREVIATIONS[] = {"ad", "am", "bc", "eg",  "etc",
                                                    "ie", "nb", "pm", "viz", "vs"};
    // Every entry is two or three letters long.
    const char* norm = token.norm;
    if (norm[0] != '\0' && norm[1] != '\0' && (norm[2] == '\0' || norm[3] == '\0')) {
        for (const char* a : ABBREVIATIONS) {
            if ((norm[0] | 0x20) == a[0] && strcasecmp(norm, a) == 0)
                return true;
        }
    }
    for (const char* p = token.text; *p != '\0'; p += 2) {
        bool letter = (CLASSES.of[static_cast<unsigned char>(p[0])] & CLASS_LETTER) != 0;
        if (!letter) {
            int size = utf8_letter_length(p);
            if (size == 0)
                return false;
            p += size - 1;
        }
        if (p[1] != '.')
            return false;
    }
    return true;
}

bool is_sentence_end(const Token& token)
{
    // The first sentence mark or NUL, sixteen characters at once: how far the
    // mark stands is no pattern a processor can learn. (The rules ask only of
    // words that hold a mark.)
    const char* p = token.text;
    Bytes16 v = load16(token.text);
    unsigned stops = mask_of(
        or16(or16(equal16(v, '.'), equal16(v, '!')), or16(equal16(v, '?'), equal16(v, '\0'))));
    if (stops != 0)
        p += __builtin_ctz(stops);
    while (!(CLASSES.of[static_cast<unsigned char>(*p)] & CLASS_STOP))
        ++p;
    if (*p == '\0' || (p[1] != '\0' && p[1] != '"'))
        return false;
    return !is_abbreviation(token);
}
