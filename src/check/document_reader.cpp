// The document reader: the bytes of one document file as a stream of words, read
// through a fixed buffer, with the first-read bracket and quotation
// tallies and the word tests shared by the rules and the statistics.
#include "check/document_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "check/statistics.h"
#include "ui/backend.h"

static_assert(sizeof(off_t) == 8, "document positions need a 64-bit off_t");

namespace {

void clear_token_log();

DocumentReader closed_reader() {
    DocumentReader r{};
    r.fd = -1;
    r.position_known = true;
    r.counted_through = -1;
    return r;
}

// Character classes of the bytes of a document, one table lookup per byte.
enum : unsigned char {
    CLASS_WORD = 1,    // a word character: printable ASCII but the hyphen
    CLASS_LETTER = 2,  // A-Z, a-z
    CLASS_VOWEL = 4,   // a, e, i, o, u, y in either case
    CLASS_TALLY = 8,   // a bracket or a double quotation mark
    CLASS_APOSTROPHE = 16,
    CLASS_STOP = 32,  // a full stop, exclamation mark or question mark, or the end of a text
};

constexpr unsigned char class_of(int c) {
    unsigned char k = 0;
    if (c >= 0x21 && c <= 0x7E && c != '-') k |= CLASS_WORD;
    int lower = c | 0x20;
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (letter) k |= CLASS_LETTER;
    if (letter && (lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u' ||
                   lower == 'y'))
        k |= CLASS_VOWEL;
    if (c == '(' || c == ')' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"')
        k |= CLASS_TALLY;
    if (c == '\'') k |= CLASS_APOSTROPHE;
    if (c == '.' || c == '!' || c == '?' || c == '\0') k |= CLASS_STOP;
    return k;
}

struct ClassTable {
    unsigned char of[256];
};

constexpr ClassTable make_class_table() {
    ClassTable t{};
    for (int c = 0; c < 256; ++c) t.of[c] = class_of(c);
    return t;
}

constexpr ClassTable CLASSES = make_class_table();

inline bool is_word_char(unsigned char c) { return (CLASSES.of[c] & CLASS_WORD) != 0; }

inline bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline bool is_vowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

constexpr int BUFFER_CAPACITY = READER_HISTORY_SIZE + READER_SLACK_SIZE + READER_BUFFER_SIZE;

// When the next read would not fit, drop the bytes that lie more than the
// history before the reading position.
void drop_old_bytes() {
    if (reader.buffer_fill + READER_BUFFER_SIZE <= BUFFER_CAPACITY) return;
    int drop = reader.buffer_next - READER_HISTORY_SIZE;
    if (drop <= 0) return;
    std::memmove(reader.buffer, reader.buffer + drop, static_cast<size_t>(reader.buffer_fill - drop));
    reader.buffer_offset += drop;
    reader.buffer_fill -= drop;
    reader.buffer_next -= drop;
}

// Read up to want more bytes after those held. False at the end of the
// document or after a read error (which stays set until the document is closed).
bool read_more(int want) {
    ssize_t n;
    do {
        n = read(reader.fd, reader.buffer + reader.buffer_fill, static_cast<size_t>(want));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        reader.read_failed = true;
        return false;
    }
    reader.buffer_fill += static_cast<int>(n);
    return n > 0;
}

// Bring the next bytes in once every held byte has been taken: the reads are
// READER_BUFFER_SIZE bytes each, and the history before them stays.
bool refill() {
    if (reader.fd < 0 || reader.read_failed) return false;
    // A long run without words can take seconds; a signal must still end the program.
    backend_poll_signal();
    drop_old_bytes();
    return read_more(READER_BUFFER_SIZE);
}

// The seek of apply_seek to a place outside the bytes held: lseek and an empty
// buffer, which the next refill fills from there. lseek failing on a regular
// file leaves the read to report the error.
[[gnu::noinline]] void seek_outside_buffer(int64_t offset) {
    if (reader.fd < 0) return;
    if (lseek(reader.fd, offset, SEEK_SET) < 0) reader.read_failed = true;
    reader.buffer_offset = offset;
    reader.buffer_fill = 0;
    reader.buffer_next = 0;
}

// Move the buffer to the position that seek_position recorded, if a seek is
// pending: inside the bytes held (as after every word given back) without a
// system call. Reads from the log (which leave a seek pending) and from the
// bytes alternate at random, so the buffer index is selected with a mask; only
// a seek outside the bytes held, which is rare, is branched on.
inline void apply_seek() {
    int64_t at = reader.known_position - reader.buffer_offset;
    bool inside = static_cast<uint64_t>(at) <= static_cast<uint64_t>(reader.buffer_fill);
    if (reader.seek_pending && !inside) {
        reader.seek_pending = false;
        seek_outside_buffer(reader.known_position);
        return;
    }
    int pending = -static_cast<int>(reader.seek_pending);
    reader.buffer_next = (static_cast<int>(at) & pending) | (reader.buffer_next & ~pending);
    reader.seek_pending = false;
}

// The next byte, as read_char, without the call overhead on the per-byte path.
inline bool next_byte(unsigned char& c) {
    apply_seek();
    if (reader.buffer_next >= reader.buffer_fill && !refill()) return false;
    reader.position_known = false;
    c = reader.buffer[reader.buffer_next++];
    return true;
}

inline int64_t current_offset() { return reader.buffer_offset + reader.buffer_next; }

void normalize_text(Token& token, int length) {
    int n = 0;
    for (int i = 0; i < length; ++i) {
        char c = token.text[i];
        if (is_letter(c)) {
            token.norm[n++] = static_cast<char>(c | 0x20);
        } else if (c == '\'' && i != length - 1) {
            token.norm[n++] = c;
        }
    }
    // Zeros after it, as every norm the reader gives has them: the rules
    // compare the first eight bytes of two norms at once.
    std::memset(token.norm + n, 0, sizeof token.norm - static_cast<size_t>(n));
}

// What each character adds to the four tallies: the round, curly and square
// brackets' balances and the double quotation marks, one 16-bit lane each, on
// top of 0x100 in every lane, so that a lane never borrows from the next.
struct TallySteps {
    uint64_t of[256];
};

constexpr TallySteps make_tally_steps() {
    TallySteps t{};
    for (int c = 0; c < 256; ++c) {
        int steps[4] = {(c == '(') - (c == ')'), (c == '{') - (c == '}'), (c == '[') - (c == ']'),
                        c == '"'};
        uint64_t lanes = 0;
        for (int lane = 0; lane < 4; ++lane)
            lanes |= static_cast<uint64_t>(0x100 + steps[lane]) << (16 * lane);
        t.of[c] = lanes;
    }
    return t;
}

constexpr TallySteps TALLY_STEPS = make_tally_steps();
static_assert(TOKEN_TEXT_MAX * 0x101 < 0x10000, "a token's steps fit in a lane");

// The tallies of one token, without a branch on each character: which one is
// a bracket is no pattern a processor can learn.
void tally_brackets(const Token& token) {
    uint64_t sum = 0;
    int n = 0;
    for (; token.text[n] != '\0'; ++n)
        sum += TALLY_STEPS.of[static_cast<unsigned char>(token.text[n])];
    auto lane = [&](int i) { return static_cast<int>((sum >> (16 * i)) & 0xFFFF) - 0x100 * n; };
    reader.paren_balance = static_cast<int16_t>(reader.paren_balance + lane(0));
    reader.brace_balance = static_cast<int16_t>(reader.brace_balance + lane(1));
    reader.bracket_balance = static_cast<int16_t>(reader.bracket_balance + lane(2));
    reader.quote_count = static_cast<uint16_t>(reader.quote_count + lane(3));
}

#ifndef __SSE2__
// What a raw token's norm is made of: each letter in lower case, the apostrophe,
// and nothing (0) for every other character.
struct NormTable {
    char of[256];
};

constexpr NormTable make_norm_table() {
    NormTable t{};
    for (int c = 0; c < 256; ++c) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        t.of[c] = letter ? static_cast<char>(c | 0x20) : (c == '\'' ? '\'' : '\0');
    }
    return t;
}

constexpr NormTable NORM_OF = make_norm_table();
#endif

// The set bits of each byte value.
struct ByteBits {
    unsigned char of[256];
};

constexpr ByteBits make_byte_bits() {
    ByteBits t{};
    for (int c = 0; c < 256; ++c)
        t.of[c] = static_cast<unsigned char>(bit_count(static_cast<uint64_t>(c)));
    return t;
}

constexpr ByteBits BITS_OF_BYTE = make_byte_bits();

#ifdef __SSE2__
// Bit i: bytes[i] is a word character (0x21 to 0x7E but the hyphen), for
// sixteen bytes: above 0x20 as signed bytes (0x21 to 0x7F), but neither 0x7F
// nor the hyphen.
inline unsigned word_bytes(const unsigned char* bytes) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i not_word = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)),
                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('-')));
    __m128i word = _mm_andnot_si128(not_word, _mm_cmpgt_epi8(v, _mm_set1_epi8(0x20)));
    return static_cast<unsigned>(_mm_movemask_epi8(word));
}
#endif

// The first position from i on (below fill) that holds a word character, or fill.
inline int word_run_start(const unsigned char* bytes, int i, int fill) {
#ifdef __SSE2__
    // Sixteen bytes at a time (the buffer has room to read past fill): how many
    // separators stand between two words is no pattern a processor can learn.
    for (; i < fill; i += 16) {
        unsigned words = word_bytes(bytes + i);
        if (words != 0) {
            int start = i + __builtin_ctz(words);
            return start < fill ? start : fill;
        }
    }
    return fill;
#else
    while (i < fill && !(CLASSES.of[bytes[i]] & CLASS_WORD)) ++i;
    return i;
#endif
}

// The first position from i on (below fill) that holds no word character, or fill.
inline int word_run_end(const unsigned char* bytes, int i, int fill) {
#ifdef __SSE2__
    // Sixteen bytes at a time: the buffer has room to read past fill.
    for (; i < fill; i += 16) {
        unsigned others = ~word_bytes(bytes + i) & 0xFFFFu;
        if (others != 0) {
            int end = i + __builtin_ctz(others);
            return end < fill ? end : fill;
        }
    }
    return fill;
#else
    while (i < fill && (CLASSES.of[bytes[i]] & CLASS_WORD)) ++i;
    return i;
#endif
}

// is_word from the length m of a norm and the bits of its letters and vowels
// among some characters, which lowered holds lowered (in norm's order or not).
inline bool word_of(int m, uint64_t letters, uint64_t vowels, const char* lowered) {
    if (m > 30) return false;
    if (!reader.strict_words) return true;
    if (letters == 0 || vowels == 0) return false;
    if ((letters & (letters - 1)) == 0) {
        char only = lowered[__builtin_ctzll(letters)];
        return only == 'a' || only == 'i' || only == 'o';
    }
    return true;
}

// The word test and the syllables from norm's letters and vowels: bit i of
// letters and vowels tells about norm[i]; m is the length of norm.
inline void learn_word_facts(const Token& image, int m, uint64_t letters, uint64_t vowels,
                             RawFacts& f) {
    f.norm_length = static_cast<uint8_t>(m);
    f.word = word_of(m, letters, vowels, image.norm);
    // count_syllables: runs of vowels and of other characters alternate, so a
    // norm that begins with a vowel has one syllable per run of others after its
    // start, any other norm one per run of vowels; at least one.
    uint64_t all = (uint64_t{1} << m) - 1;
    uint64_t others = ~vowels & all;
    // (The first character begins a run of its own kind, which is not counted.
    // Which kind is selected with a mask: whether a word begins with a vowel is
    // no pattern a processor's branch prediction can learn.)
    uint64_t first_vowel = uint64_t{0} - (vowels & 1);
    uint64_t begun = ((others & ~(others << 1)) & first_vowel) |
                     ((vowels & ~(vowels << 1)) & ~first_vowel);
    // Most norms are short enough for two lookups of the set bits of a byte.
    int syllables = m <= 16 ? BITS_OF_BYTE.of[begun & 0xFF] + BITS_OF_BYTE.of[(begun >> 8) & 0xFF]
                            : bit_count(begun);
    f.syllables = static_cast<uint8_t>(syllables == 0 ? 1 : syllables);
}

#ifdef __SSE2__
// 48 bytes of all ones, then 48 zero bytes: sixteen of them from the right
// place keep the first n bytes of a load.
struct ByteMasks {
    unsigned char bytes[96];
};

constexpr ByteMasks make_byte_masks() {
    ByteMasks t{};
    for (int i = 0; i < 48; ++i) t.bytes[i] = 0xFF;
    return t;
}

alignas(16) constexpr ByteMasks BYTE_MASKS = make_byte_masks();

// Sixteen bytes, of which the first n are all ones: none when n is 0 or less
// (down to -32), all when n is 16 or more (up to 48).
inline __m128i first_bytes(int n) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(BYTE_MASKS.bytes + 48 - n));
}

// What sixteen characters of a text are: bit i of each mask tells about character i.
struct SixteenClasses {
    __m128i lowered;  // OR 0x20 lowers a letter and leaves the apostrophe, 0x27, as it is
    uint64_t letters;
    uint64_t apostrophes;
    uint64_t vowels;
};

// Class sixteen characters at once.
inline SixteenClasses class_sixteen(const char* text) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    // From 'a' to 'z' as signed bytes: bytes from 0x80 up are below.
    __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                   _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
    __m128i vowel = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(lower, _mm_set1_epi8('a')),
                                  _mm_cmpeq_epi8(lower, _mm_set1_epi8('e'))),
                     _mm_or_si128(_mm_cmpeq_epi8(lower, _mm_set1_epi8('i')),
                                  _mm_cmpeq_epi8(lower, _mm_set1_epi8('o')))),
        _mm_or_si128(_mm_cmpeq_epi8(lower, _mm_set1_epi8('u')),
                     _mm_cmpeq_epi8(lower, _mm_set1_epi8('y'))));
    uint32_t letters = static_cast<uint32_t>(_mm_movemask_epi8(letter));
    return {lower, letters,
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\'')))),
            static_cast<uint32_t>(_mm_movemask_epi8(vowel)) & letters};
}

// The classes of the characters left out of norm (brackets, marks, digits and
// the like, from i to end) into seen, and the first sentence mark among them into stop.
inline void class_left_out(const char* chars, int i, int end, unsigned char& seen, int& stop) {
    for (; i < end; ++i) {
        unsigned char k = CLASSES.of[static_cast<unsigned char>(chars[i])];
        seen |= k;
        if ((k & CLASS_STOP) && stop < 0) stop = i;
    }
}

// learn_raw_token for the common token: at most 16 characters, whose letters and
// apostrophes stand together (a word, perhaps with a bracket or quotation mark
// before it and a comma or full stop after it), so that norm is a run of its
// characters lowered. False for any other token, which learn_token_at_once then
// learns afresh. chars holds the text and can be read sixteen bytes past any
// character of it.
[[gnu::always_inline]] inline bool learn_short_token(Token& image, const char* chars, int n,
                                                     RawFacts& f) {
    if (n > 16) return false;
    SixteenClasses c = class_sixteen(chars);
    uint64_t valid = (uint64_t{1} << n) - 1;
    uint64_t letters = c.letters & valid;
    uint64_t apostrophes = c.apostrophes & valid;
    uint64_t keep = letters | apostrophes;
    int from = keep == 0 ? 0 : __builtin_ctzll(keep);  // the first kept character
    uint64_t run = keep >> from;
    if ((run & (run + 1)) != 0) return false;  // a kept character after one left out
    int kept = __builtin_ctzll(run + 1);
    int m = kept;
    if (apostrophes & (uint64_t{1} << (n - 1))) --m;  // a final apostrophe stays out of norm
    // norm is m characters lowered from the first kept one on, then zeros.
    __m128i lowered = c.lowered;
    if (from > 0) {
        lowered = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + from)),
                               _mm_set1_epi8(0x20));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(image.norm), _mm_and_si128(lowered, first_bytes(m)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(image.norm + 16), _mm_setzero_si128());
    unsigned char seen = 0;
    int stop = -1;
    class_left_out(chars, 0, from, seen, stop);
    class_left_out(chars, from + kept, n, seen, stop);
    f.tally = (seen & CLASS_TALLY) != 0;
    f.sentence_end = stop >= 0 && (stop == n - 1 || chars[stop + 1] == '"');
    learn_word_facts(image, m, letters >> from, (c.vowels & valid) >> from, f);
    return true;
}

// class_sixteen for the first n characters of a text of 48 bytes, sixteen at a
// time, with the lowered characters stored at lowered (48 bytes too).
inline SixteenClasses class_text(const char* text, int n, char* lowered) {
    SixteenClasses c = class_sixteen(text);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lowered), c.lowered);
    for (int at = 16; at < n; at += 16) {
        SixteenClasses more = class_sixteen(text + at);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lowered + at), more.lowered);
        c.letters |= more.letters << at;
        c.apostrophes |= more.apostrophes << at;
        c.vowels |= more.vowels << at;
    }
    return c;
}

// learn_raw_token for any other token (digits or marks among its letters, or
// more than 16 characters), classed sixteen characters at a time.
[[gnu::noinline]] void learn_token_at_once(Token& image, int n, RawFacts& f) {
    // text has room for three loads; what lies past its n characters is masked off.
    static_assert(sizeof image.text == 48 && sizeof image.norm == 48);
    const char* text = image.text;
    char lowered[48];
    SixteenClasses c = class_text(text, n, lowered);
    uint64_t valid = (uint64_t{1} << n) - 1;
    uint64_t letters = c.letters & valid;
    uint64_t apostrophes = c.apostrophes & valid;
    uint64_t keep = letters | apostrophes;
    // The characters left out of norm: marks, brackets, digits and the like.
    unsigned char seen = 0;
    int stop = -1;
    for (uint64_t bits = valid & ~keep; bits != 0; bits &= bits - 1) {
        int i = __builtin_ctzll(bits);
        unsigned char k = CLASSES.of[static_cast<unsigned char>(text[i])];
        seen |= k;
        if ((k & CLASS_STOP) && stop < 0) stop = i;
    }
    f.tally = (seen & CLASS_TALLY) != 0;
    bool final_apostrophe = (apostrophes >> (n - 1)) & 1;
    if (!word_of(bit_count(keep) - final_apostrophe, letters, c.vowels & valid, lowered)) {
        // No word (a path, a number, a rule of underscores): the reader passes
        // over it and only its tally counts, so its norm is not gathered.
        std::memset(image.norm, 0, sizeof image.norm);
        f.word = false;
        f.norm_length = 0;
        f.syllables = 1;
        f.sentence_end = false;
        return;
    }
    // norm is the kept characters lowered, in order; classing it again gives
    // the bits of its letters and vowels.
    char norm[48] = {};
    int m = 0;
    for (uint64_t bits = keep; bits != 0; bits &= bits - 1)
        norm[m++] = lowered[__builtin_ctzll(bits)];
    SixteenClasses in_norm = class_text(norm, m, lowered);
    uint64_t in_norm_valid = (uint64_t{1} << m) - 1;
    uint64_t norm_letters = in_norm.letters & in_norm_valid;
    uint64_t norm_vowels = in_norm.vowels & in_norm_valid;
    if (final_apostrophe) norm[--m] = '\0';  // a final apostrophe stays out
    std::memcpy(image.norm, norm, sizeof image.norm);
    f.sentence_end = stop >= 0 && (stop == n - 1 || text[stop + 1] == '"');
    learn_word_facts(image, m, norm_letters, norm_vowels, f);
}
#endif

// Build norm from the text of a raw token (n characters, 1 to 39) and learn the
// word facts: the word test, the syllables and whether a sentence mark ends it.
// chars holds the same characters as the text (the bytes it was copied from,
// so that a short token is classed without waiting for the stores just made)
// and can be read sixteen bytes past any of them.
[[gnu::always_inline]] inline void learn_raw_token(Token& image, const char* chars, int n,
                                                   RawFacts& f) {
    if (n > TOKEN_TEXT_MAX) n = TOKEN_TEXT_MAX;  // never so: the text is at most this long
#ifdef __SSE2__
    if (learn_short_token(image, chars, n, f)) return;
    learn_token_at_once(image, n, f);
#else
    (void)chars;  // the text itself is read
    uint64_t vowels = 0;   // bit i: norm[i] is a vowel
    uint64_t letters = 0;  // bit i: norm[i] is a letter
    int m = 0;
    int stop = -1;  // the first full stop, exclamation or question mark
    unsigned char seen = 0;
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(image.text[i]);
        unsigned char k = CLASSES.of[c];
        seen |= k;
        char out = NORM_OF.of[c];
        image.norm[m] = out;
        vowels |= static_cast<uint64_t>((k & CLASS_VOWEL) != 0) << m;
        letters |= static_cast<uint64_t>((k & CLASS_LETTER) != 0) << m;
        m += out != '\0';
        if ((k & CLASS_STOP) && stop < 0) stop = i;
    }
    if (n > 0 && image.text[n - 1] == '\'') --m;  // a final apostrophe stays out of norm
    image.norm[m] = '\0';
    f.tally = (seen & CLASS_TALLY) != 0;
    f.sentence_end = stop >= 0 && (stop == n - 1 || image.text[stop + 1] == '"');
    learn_word_facts(image, m, letters, vowels, f);
#endif
}

// The first n characters at bytes (at most 39; the buffer has room to read 48)
// as the token's text, zeros after them, in whole sixteen-byte stores.
inline void store_text(Token& image, const unsigned char* bytes, int n) {
#ifdef __SSE2__
    static_assert(sizeof image.text == 48);
    for (int at = 0; at < 48; at += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(image.text + at),
                         _mm_and_si128(v, first_bytes(n - at)));
    }
#else
    std::memcpy(image.text, bytes, static_cast<size_t>(n));
    image.text[n] = '\0';
#endif
}

// Where the look for the end of a run from next stops: past room characters
// and one more (which, if it belongs to the run, is dropped), or at fill.
inline int run_limit(int next, int fill, int room) {
    return fill - next > room + 1 ? next + room + 1 : fill;
}

// Take the common token into image and f: the run of word characters from
// next to end in the buffer, whole, and the separator after it (which the
// buffer holds). first is the file offset of next.
inline void take_whole_run(Token& image, RawFacts& f, int next, int end, int64_t first) {
    const unsigned char* chars = reader.buffer + next;
    int run = end - next;
    store_text(image, chars, run);
    reader.buffer_next = end + 1;
    image.start = first;
    image.end = first + run;
    f.end = first + run;
    learn_raw_token(image, reinterpret_cast<const char*>(chars), run, f);
}

// Read one raw token into image (text, norm, start and end) and f: false when
// the document ended before any word character. Works on a local copy of the
// buffer index, stored back before every refill and at the end.
bool read_raw_token(Token& image, RawFacts& f) {
    const unsigned char* buffer = reader.buffer;
    int next = reader.buffer_next;
    int fill = reader.buffer_fill;
    for (;;) {
        if (next >= fill) {
            reader.buffer_next = next;
            if (!refill()) return false;
            next = reader.buffer_next;
            fill = reader.buffer_fill;
        }
        reader.position_known = false;
        next = word_run_start(buffer, next, fill);
        if (next < fill) break;
    }
    int64_t first = reader.buffer_offset + next;
    // A run is looked at no further than a token reaches (its characters and a
    // dropped 40th), however long it is: a line of a gigabyte of letters costs
    // no more per token than a word.
    int end = word_run_end(buffer, next, run_limit(next, fill, TOKEN_TEXT_MAX));
    int run = end - next;
    if (end < fill && run <= TOKEN_TEXT_MAX) {
        take_whole_run(image, f, next, end, first);
        return true;
    }
    int n = 0;
    bool dropped = false;
    for (;;) {
        int room = TOKEN_TEXT_MAX - n;
        end = word_run_end(buffer, next, run_limit(next, fill, room));
        run = end - next;
        int take = run < room ? run : room;
        if (n == 0)
            store_text(image, buffer + next, take);
        else
            std::memcpy(image.text + n, buffer + next, static_cast<size_t>(take));
        n += take;
        if (run > room) {  // the 40th character is dropped; reading goes on after it
            next += take + 1;
            dropped = true;
            break;
        }
        next = end;
        if (end < fill) {  // the separator ends the token and is taken
            ++next;
            break;
        }
        // The run reached the end of the bytes held: more of it may follow.
        reader.buffer_next = next;
        bool more = refill();  // moves the held bytes even when none came
        next = reader.buffer_next;
        fill = reader.buffer_fill;
        if (!more) break;
    }
    reader.buffer_next = next;
    image.text[n] = '\0';
    image.start = first;
    image.end = first + n;
    f.end = first + n + (dropped ? 1 : 0);
    learn_raw_token(image, image.text, n, f);
    return true;
}

// The UTF-8 punctuation that documents read with the UTF8_PUNCTUATION setting
// take as its ASCII form; every other byte from 0x80 up stays a separator.
struct Utf8Punctuation {
    unsigned char bytes[3];
    int length;
    const char* ascii;
};

constexpr Utf8Punctuation UTF8_FORMS[] = {
    {{0xE2, 0x80, 0x98}, 3, "'"},    // left single quotation mark
    {{0xE2, 0x80, 0x99}, 3, "'"},    // right single quotation mark, apostrophe
    {{0xE2, 0x80, 0x9C}, 3, "\""},   // left double quotation mark
    {{0xE2, 0x80, 0x9D}, 3, "\""},   // right double quotation mark
    {{0xE2, 0x80, 0x93}, 3, "-"},    // en dash
    {{0xE2, 0x80, 0x94}, 3, "-"},    // em dash
    {{0xE2, 0x80, 0xA6}, 3, "..."},  // horizontal ellipsis
    {{0xC2, 0xA0, 0x00}, 2, " "},    // no-break space
};

inline bool may_start_utf8_form(unsigned char c) { return c == 0xE2 || c == 0xC2; }

// The form whose bytes stand at p (available bytes there), or nullptr.
const Utf8Punctuation* match_utf8_form(const unsigned char* p, int available) {
    if (!may_start_utf8_form(p[0])) return nullptr;
    for (const Utf8Punctuation& form : UTF8_FORMS) {
        if (form.length <= available && std::memcmp(p, form.bytes, form.length) == 0) return &form;
    }
    return nullptr;
}

// Make at least count bytes available from buffer_next on, moving the unread
// bytes to the front of the buffer and reading more; fewer only at the end of
// the document or after a read error.
void fill_ahead(int count) {
    if (reader.buffer_fill - reader.buffer_next >= count || reader.fd < 0 || reader.read_failed)
        return;
    drop_old_bytes();
    while (reader.buffer_fill - reader.buffer_next < count) {
        int room = BUFFER_CAPACITY - reader.buffer_fill;
        if (!read_more(room < READER_BUFFER_SIZE ? room : READER_BUFFER_SIZE)) return;
    }
}

// The next character with UTF-8 punctuation taken as ASCII: its ASCII form
// (1 to 3 characters, the byte itself for anything else) in chars.
bool next_char_utf8(char (&chars)[3], int& count) {
    if (reader.buffer_next >= reader.buffer_fill && !refill()) return false;
    reader.position_known = false;
    if (may_start_utf8_form(reader.buffer[reader.buffer_next])) {
        fill_ahead(3);
        const Utf8Punctuation* form =
            match_utf8_form(reader.buffer + reader.buffer_next, reader.buffer_fill - reader.buffer_next);
        if (form != nullptr) {
            count = static_cast<int>(std::strlen(form->ascii));
            std::memcpy(chars, form->ascii, count);
            reader.buffer_next += form->length;
            return true;
        }
    }
    chars[0] = static_cast<char>(reader.buffer[reader.buffer_next++]);
    count = 1;
    return true;
}

// read_raw_token for documents read with UTF-8 punctuation. A mark that stands
// for several characters is taken whole: when it does not fit, the characters
// that fit are kept and the rest is dropped as the 40th character would be.
// kept receives the offset just after the last kept character.
bool read_raw_token_utf8(Token& token, int& length, int64_t& first, int64_t& kept, int64_t& end) {
    char chars[3];
    int count = 0;
    for (;;) {
        first = current_offset();
        if (!next_char_utf8(chars, count)) return false;
        if (is_word_char(static_cast<unsigned char>(chars[0]))) break;
    }
    int n = 0;
    for (;;) {
        bool cut = n + count > TOKEN_TEXT_MAX;
        for (int i = 0; i < count && n < TOKEN_TEXT_MAX; ++i) token.text[n++] = chars[i];
        kept = current_offset();
        end = kept;
        if (cut) break;  // a mark cut by the limit ends the token
        if (!next_char_utf8(chars, count)) break;
        if (!is_word_char(static_cast<unsigned char>(chars[0]))) break;
        if (n == TOKEN_TEXT_MAX) {  // the 40th character is dropped
            end = current_offset();
            break;
        }
    }
    token.text[n] = '\0';
    length = n;
    return true;
}

}  // namespace

DocumentReader reader = closed_reader();

bool open_document(const char* name) {
    std::snprintf(reader.name, sizeof reader.name, "%s", name);
    // Non-blocking so that a FIFO or a device never hangs the open; only regular
    // files are documents.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return true;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        close(fd);
        return true;
    }
    if (reader.fd >= 0) close(reader.fd);
    reader.fd = fd;
    reader.buffer_offset = 0;
    reader.buffer_fill = 0;
    reader.buffer_next = 0;
    reader.length = st.st_size;
    reader.known_position = 0;
    reader.position_known = true;
    reader.seek_pending = false;
    reader.read_failed = false;
    clear_token_log();
    return false;
}

void close_document() {
    if (reader.fd >= 0) close(reader.fd);
    reader.fd = -1;
    reader.buffer_offset = 0;
    reader.buffer_fill = 0;
    reader.buffer_next = 0;
    reader.known_position = 0;
    reader.position_known = true;
    reader.seek_pending = false;
    clear_token_log();
}

const char* document_name() { return reader.name; }

int64_t document_length() { return reader.length; }

bool read_char(char& c) {
    unsigned char byte;
    if (!next_byte(byte)) return false;
    c = static_cast<char>(byte);
    return true;
}

int64_t tell_position() {
    // Selected with a mask: reads from the log and from the bytes alternate at random.
    int64_t known = -static_cast<int64_t>(reader.position_known);
    return (reader.known_position & known) | (current_offset() & ~known);
}

void seek_position(int64_t offset) {
    if (offset < 0) offset = 0;
    reader.known_position = offset;
    reader.position_known = true;
    // The buffer follows at the next byte taken, so rewinds that are read from
    // the token log cost nothing.
    reader.seek_pending = reader.fd >= 0;
}

namespace {

// One raw token from the bytes into image and f, by the reader the document needs.
bool scan_raw_token(Token& image, RawFacts& f) {
    apply_seek();
    if (!reader.utf8_punctuation) return read_raw_token(image, f);
    int length = 0;
    if (!read_raw_token_utf8(image, length, image.start, image.end, f.end)) return false;
    normalize_text(image, length);
    f.word = is_word(image);
    f.tally = true;
    f.norm_length = static_cast<uint8_t>(std::strlen(image.norm));
    f.syllables = static_cast<uint8_t>(count_syllables(image));
    const char* stop = std::strpbrk(image.text, ".!?");
    f.sentence_end = stop != nullptr && (stop[1] == '\0' || stop[1] == '"');
    return true;
}

// The image's sentence_end from the facts: a sentence mark at the end of an
// abbreviation ends no sentence. (Only words are given, so only theirs counts.)
inline void learn_sentence_end(LoggedToken& raw) {
    raw.image.sentence_end =
        raw.facts.word && raw.facts.sentence_end && !is_abbreviation(raw.image);
}

// The tallies of a raw token read for the first time, and the bytes now tallied.
inline void tally_first_read(const LoggedToken& raw) {
    if (raw.facts.tally) tally_brackets(raw.image);
    reader.tallied_through = raw.facts.end;
}

inline LoggedToken& logged(int k) {
    return token_log.tokens[(token_log.head + k) & (TOKEN_LOG_SIZE - 1)];
}

// Whether a read from x gives logged token k: x lies after the token before it
// (in the separators between the two) and not past k's first byte.
inline bool log_serves(int k, int64_t x) {
    if (static_cast<unsigned>(k) >= static_cast<unsigned>(token_log.count)) return false;
    const LoggedToken& t = logged(k);
    return x <= t.image.start && x >= t.served_from;
}

// The logged token that a read from x gives when none near the cursor does
// (a binary search of the log), or -1.
int log_search(int64_t x) {
    if (token_log.count == 0) return -1;
    if (x < token_log.from || x > logged(token_log.count - 1).image.start) return -1;
    int low = 0;
    int high = token_log.count - 1;  // logged(high) starts at or after x
    while (low < high) {
        int mid = (low + high) / 2;
        if (logged(mid).image.start >= x)
            high = mid;
        else
            low = mid + 1;
    }
    return log_serves(low, x) ? low : -1;
}

// A raw token read from the bytes that does not go into the log.
LoggedToken unlogged;

// Where a raw token read from `from` goes: the next place of the log when it
// continues the logged stretch (or starts a new one outside it), else the
// scratch place (a read begun inside a logged token gives a tail of it).
LoggedToken* log_place(int64_t from) {
    TokenLog& log = token_log;
    if (log.count > 0) {
        const LoggedToken& last = logged(log.count - 1);
        bool continues = from >= last.facts.end && from <= last.facts.after;
        if (!continues && from >= log.from && from <= last.facts.after) return &unlogged;
        if (!continues) log.count = 0;
    }
    // A read from here up to the new token gives it: from the end of the one
    // before, or from the start of the stretch.
    int64_t served_from;
    if (log.count == 0) {
        log.head = 0;
        log.from = from;
        served_from = from;
    } else {
        served_from = logged(log.count - 1).facts.end;
        if (log.count == TOKEN_LOG_SIZE) {
            // The oldest quarter goes at once, rather than one token per read:
            // the rest still reaches further back than any rewind or context.
            constexpr int DROP = TOKEN_LOG_SIZE / 4;
            int64_t dropped_end = logged(DROP - 1).facts.end;  // the separators after it stay served
            log.head = (log.head + DROP) & (TOKEN_LOG_SIZE - 1);
            log.count -= DROP;
            log.from = dropped_end;
        }
    }
    LoggedToken* place = &logged(log.count);
    place->served_from = served_from;
    return place;
}

// Stands for a read that no logged token near the cursor gives.
constexpr int NOT_NEAR_CURSOR = -2;

// The logged token near the cursor that a read from x gives: at the cursor (a
// word given back), just after it (reading on through words read before) or
// just before it (the phrase matcher read two words ahead and gave both back);
// else NOT_NEAR_CURSOR. At most one logged token serves a read.
inline int log_near_cursor(int64_t x) {
    int k = token_log.cursor;
    if (log_serves(k, x)) return k;
    if (log_serves(k + 1, x)) return k + 1;
    if (log_serves(k - 1, x)) return k - 1;
    return NOT_NEAR_CURSOR;
}

// The logged token that a read from x gives, or -1.
int log_find(int64_t x) {
    int k = log_near_cursor(x);
    return k != NOT_NEAR_CURSOR ? k : log_search(x);
}

// Leave the reader as a read that gave logged token k leaves it: k at the
// cursor, the reading position just after it.
inline void stand_after(int k) {
    token_log.cursor = k;
    seek_position(logged(k).facts.after);
}

// A logged token's image as a read from position gives it. The offsets are
// copied one by one, as the reader stored them: a wider load that straddles
// fresh stores would wait for them to reach memory.
inline void give_image(const Token& image, int64_t position, Token& token) {
    std::memcpy(token.text, image.text, sizeof token.text);
    std::memcpy(token.norm, image.norm, sizeof token.norm);
    token.start = image.start;
    token.end = image.end;
    token.sentence_end = image.sentence_end;
    token.position = position;
}

// Give logged word k, already tallied and counted, as a read from position
// that took consumed raw tokens (the word's own among them) gives it.
inline void give_logged_word(int k, int64_t position, uint16_t consumed, Token& token) {
    stand_after(k);
    reader.consumed = consumed;
    give_image(logged(k).image, position, token);
}

// The raw token that a read from here gives: from the log when it holds it,
// else from the bytes (and kept in the log). nullptr at the end of the document.
// k is the logged token that the read gives, -1 for none, or NOT_NEAR_CURSOR.
const LoggedToken* next_raw_token(int64_t here, int k) {
    if (k == NOT_NEAR_CURSOR) k = log_search(here);
    if (k >= 0) {
        stand_after(k);
        return &logged(k);
    }
    LoggedToken* place = log_place(here);
    if (!scan_raw_token(place->image, place->facts)) return nullptr;
    learn_sentence_end(*place);
    place->facts.after = tell_position();
    if (place != &unlogged) {
        token_log.cursor = token_log.count;
        ++token_log.count;
    }
    return place;
}

void clear_token_log() {
    token_log.head = 0;
    token_log.count = 0;
    token_log.cursor = 0;
    token_log.from = 0;
}

}  // namespace

TokenLog token_log;

namespace {

// read_token from position on, the raw tokens before here already taken; k is
// the logged token that a read from here gives, -1 for none, or NOT_NEAR_CURSOR.
[[gnu::noinline]] bool read_token_on(Token& token, int64_t position, int64_t here, int k) {
    for (;;) {
        const LoggedToken* raw = next_raw_token(here, k);
        if (raw == nullptr) {
            token.position = position;
            token.start = tell_position();
            token.end = token.start;
            token.text[0] = '\0';
            std::memset(token.norm, 0, sizeof token.norm);
            token.sentence_end = false;
            return false;
        }
        // Each byte is tallied once, in reading order, however often it is read.
        bool first_read = raw->image.start >= reader.tallied_through;
        if (first_read) tally_first_read(*raw);
        ++reader.consumed;
        here = raw->facts.after;
        if (!raw->facts.word) {
            k = log_find(here);
            continue;
        }
        give_image(raw->image, position, token);
        if (first_read) {
            update_word_statistics(token, raw->facts.norm_length, raw->facts.syllables,
                                   token.sentence_end);
        }
        return true;
    }
}

bool read_token_from(Token& token, int64_t position, int k) {
    reader.consumed = 0;
    return read_token_on(token, position, position, k);
}

// read_token for the read that most words have: the first read of the raw
// token right after the last one logged, whole among the bytes held. What
// the general path does in that case, without its tests of every other case.
// False, with nothing changed, for any other read; else true, with what
// read_token returns in more.
[[gnu::always_inline]] inline bool read_next_token_quickly(Token& token, bool& more) {
    TokenLog& log = token_log;
    if (reader.utf8_punctuation || log.count == 0 || log.count == TOKEN_LOG_SIZE) return false;
    const LoggedToken& last = logged(log.count - 1);
    int64_t position = tell_position();
    int64_t at = position - reader.buffer_offset;
    int fill = reader.buffer_fill;
    if (position != last.facts.after || static_cast<uint64_t>(at) > static_cast<uint64_t>(fill))
        return false;
    const unsigned char* buffer = reader.buffer;
    int next = word_run_start(buffer, static_cast<int>(at), fill);
    if (next >= fill) return false;
    int end = word_run_end(buffer, next, run_limit(next, fill, TOKEN_TEXT_MAX));
    int run = end - next;
    int64_t first = reader.buffer_offset + next;
    if (end >= fill || run > TOKEN_TEXT_MAX || first < reader.tallied_through) return false;

    LoggedToken& place = logged(log.count);
    place.served_from = last.facts.end;
    reader.seek_pending = false;
    reader.position_known = false;
    take_whole_run(place.image, place.facts, next, end, first);
    learn_sentence_end(place);
    place.facts.after = current_offset();
    log.cursor = log.count;
    ++log.count;

    tally_first_read(place);
    reader.consumed = 1;
    if (!place.facts.word) {
        // No logged token starts past this one: the rest of the read comes from the bytes.
        more = read_token_on(token, position, place.facts.after, -1);
        return true;
    }
    give_image(place.image, position, token);
    update_word_statistics(token, place.facts.norm_length, place.facts.syllables,
                           token.sentence_end);
    more = true;
    return true;
}

}  // namespace

bool read_token(Token& token) {
    bool more;
    if (read_next_token_quickly(token, more)) return more;
    int64_t position = tell_position();
    // A read past the log, as every first read is, needs no search: no logged
    // token starts at or after it.
    if (token_log.count == 0 || position > logged(token_log.count - 1).image.start)
        return read_token_from(token, position, -1);
    // The common read again: a word near the log's cursor, its bytes tallied
    // and the word counted when it was first read.
    int k = log_near_cursor(position);
    if (k != NOT_NEAR_CURSOR && logged(k).facts.word &&
        logged(k).image.start < reader.tallied_through) {
        give_logged_word(k, position, 1, token);
        return true;
    }
    return read_token_from(token, position, k);
}

int read_words_again(Token* out, int max) {
    // Each read begins where the word read last ended, so each comes from the
    // logged token after the one before, with no search of the log.
    int k = token_log.cursor;
    if (!reader.position_known || k >= token_log.count ||
        reader.known_position != logged(k).facts.after)
        return 0;
    int64_t position = reader.known_position;  // where the read of the next word begins
    int64_t here = position;
    uint16_t consumed = 0;
    int n = 0;
    while (n < max && log_serves(k + 1, here) &&
           logged(k + 1).image.start < reader.tallied_through) {
        const LoggedToken& t = logged(++k);
        ++consumed;
        here = t.facts.after;
        if (!t.facts.word) continue;
        give_logged_word(k, position, consumed, out[n++]);
        position = here;
        consumed = 0;
    }
    return n;
}

void rewind_to_token(const Token& token) {
    if (static_cast<uint64_t>(tell_position()) > static_cast<uint64_t>(token.position)) {
        seek_position(token.position);
    }
}

void reset_reader_state() {
    reader.paren_balance = 0;
    reader.brace_balance = 0;
    reader.bracket_balance = 0;
    reader.quote_count = 0;
    reader.counted_through = -1;
    reader.tallied_through = 0;
    reader.consumed = 0;
    reader.strict_words = strict_words();
    reader.utf8_punctuation = utf8_punctuation();
    clear_token_log();
}

int64_t buffered_bytes(int64_t offset, const unsigned char** bytes) {
    if (reader.fd < 0 || offset < reader.buffer_offset ||
        offset >= reader.buffer_offset + reader.buffer_fill)
        return 0;
    int at = static_cast<int>(offset - reader.buffer_offset);
    *bytes = reader.buffer + at;
    return reader.buffer_fill - at;
}

int token_text_length(const Token& token) {
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (int at = 0; at < 32; at += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(token.text + at));
        unsigned nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        if (nul != 0) return at + __builtin_ctz(nul);
    }
    return 32 + static_cast<int>(strnlen(token.text + 32, TOKEN_TEXT_MAX - 32));
#else
    return static_cast<int>(strnlen(token.text, TOKEN_TEXT_MAX));
#endif
}

int token_document_text(const Token& token, char* out) {
    return token_document_text(token, token_text_length(token), out);
}

int token_document_bytes(const Token& token, int text_length, char* out) {
    int64_t size = token.end - token.start;
    if (reader.fd >= 0 && size > 0 && size <= TOKEN_BYTES_MAX) {
        unsigned char bytes[TOKEN_BYTES_MAX];
        ssize_t n;
        do {
            n = pread(reader.fd, bytes, static_cast<size_t>(size), token.start);
        } while (n < 0 && errno == EINTR);
        // Only bytes that read as this very word again are shown: a document
        // changed since it was read gives its text instead.
        if (n == size) {
            char ascii[TOKEN_BYTES_MAX + 1];
            int m = 0;
            for (int i = 0; i < n && m + 3 <= TOKEN_BYTES_MAX;) {
                const Utf8Punctuation* form = match_utf8_form(bytes + i, static_cast<int>(n) - i);
                if (form != nullptr) {
                    for (const char* a = form->ascii; *a != '\0'; ++a) ascii[m++] = *a;
                    i += form->length;
                } else {
                    ascii[m++] = static_cast<char>(bytes[i++]);
                }
            }
            bool same = true;
            for (int i = 0; i < m && same; ++i) {
                same = i < TOKEN_TEXT_MAX ? ascii[i] == token.text[i] : ascii[i] == '.';
                if (!is_word_char(static_cast<unsigned char>(ascii[i]))) same = false;
            }
            if (same && m >= text_length) {
                std::memcpy(out, bytes, static_cast<size_t>(n));
                out[n] = '\0';
                return static_cast<int>(n);
            }
        }
    }
    std::memcpy(out, token.text, static_cast<size_t>(text_length));
    out[text_length] = '\0';
    return text_length;
}

void normalize_token(Token& token) {
    token.text[TOKEN_TEXT_MAX] = '\0';
    normalize_text(token, static_cast<int>(std::strlen(token.text)));
}

bool is_word(const Token& token) {
    // The bits of norm's letters and vowels, for the test the reader makes of them.
    uint64_t letters = 0;
    uint64_t vowels = 0;
    int n = 0;
    for (; n < static_cast<int>(sizeof token.norm) && token.norm[n] != '\0'; ++n) {
        char c = token.norm[n];
        letters |= static_cast<uint64_t>(c != '\'') << n;
        vowels |= static_cast<uint64_t>(is_vowel(c)) << n;
    }
    return word_of(n, letters, vowels, token.norm);
}

// Runs of vowels and runs of other characters alternate, so the counting of
// the runs comes to this: a word that begins with a consonant (or an
// apostrophe) has one syllable per run of vowels, a word that begins with a
// vowel one per run of other characters; at least one.
uint16_t count_syllables(const Token& token) {
    const char* p = token.norm;
    if (*p == '\0') return 1;
    bool previous = is_vowel(*p);
    bool wanted = !previous;  // the kind of run that is counted
    uint16_t count = 0;
    for (++p; *p != '\0'; ++p) {
        // norm holds lower-case letters and apostrophes only.
        bool vowel = (CLASSES.of[static_cast<unsigned char>(*p)] & CLASS_VOWEL) != 0;
        count += vowel == wanted && previous != wanted;
        previous = vowel;
    }
    return count == 0 ? 1 : count;
}

bool is_abbreviation(const Token& token) {
    static constexpr const char* ABBREVIATIONS[] = {"ad", "am",  "bc", "eg", "etc",
                                                    "ie", "nb", "pm", "viz", "vs"};
    // Every entry is two or three letters long.
    const char* norm = token.norm;
    if (norm[0] != '\0' && norm[1] != '\0' && (norm[2] == '\0' || norm[3] == '\0')) {
        for (const char* a : ABBREVIATIONS) {
            if ((norm[0] | 0x20) == a[0] && strcasecmp(norm, a) == 0) return true;
        }
    }
    for (const char* p = token.text; *p != '\0'; p += 2) {
        if (!is_letter(p[0]) || p[1] != '.') return false;
    }
    return true;
}

bool is_sentence_end(const Token& token) {
    // The first sentence mark or NUL. (The rules ask only of words that hold a mark.)
    const char* p = token.text;
#ifdef __SSE2__
    // Sixteen characters at once: how far the mark stands is no pattern a
    // processor can learn.
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(token.text));
    unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('!'))),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('?')),
                                  _mm_cmpeq_epi8(v, _mm_setzero_si128())))));
    if (stops != 0) p += __builtin_ctz(stops);
#endif
    while (!(CLASSES.of[static_cast<unsigned char>(*p)] & CLASS_STOP)) ++p;
    if (*p == '\0' || (p[1] != '\0' && p[1] != '"')) return false;
    return !is_abbreviation(token);
}
