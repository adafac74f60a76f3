// Word statistics gathered while a document is read: each word counted once,
// its syllables, the be-verbs before a sentence's end, the small words and the
// noun-suffix words, for the reading grade and the score.
#include "text/statistics.h"

#include <cstring>

#include "base/bits.h"
#include "text/check_counters.h"
#include "text/token.h"

bool be_verb_flag = false;

namespace {

// The position of the last word recorded: each word is recorded once.
int64_t counted_through = -1;

constexpr const char* BE_VERBS[] = {"be", "is",   "was",   "were",   "been", "are",
                                    "am", "isnt", "wasnt", "werent", "arent"};
constexpr const char* SMALL_WORDS[] = {"a",    "an", "the", "of",   "to",   "for",
                                       "with", "as", "by",  "from", "that", "which"};
// The noun-suffix patterns "*tion", "*ment" and "*ive", as their suffixes.
constexpr const char* NOUN_SUFFIX_TEXTS[] = {"tion", "ment", "ive"};

// The be-verb and small-word tables as one perfect hash: every entry of both
// has a slot of its own, found from the length and the first and last letters,
// so a word is looked up with one comparison.
enum WordKind : unsigned char { KIND_NONE = 0, KIND_BE_VERB = 1, KIND_SMALL_WORD = 2 };

constexpr int WORD_SLOTS = 64;

struct WordSlot {
    uint64_t text;  // the word's characters, the first in the lowest byte; 0 when free
    uint64_t mask;  // the bytes of a word of its length
    unsigned char length;
    WordKind kind;
};

struct WordHash {
    uint32_t multiplier;
    bool found;  // a multiplier that gives every entry its own slot
    WordSlot slots[WORD_SLOTS];
};

constexpr size_t text_length(const char* s)
{
    size_t n = 0;
    while (s[n] != '\0')
        ++n;
    return n;
}

// Up to eight characters in one number, the first in the lowest byte, as a
// little-endian load of them gives it.
constexpr uint64_t packed_text(const char* s, size_t length)
{
    uint64_t packed = 0;
    for (size_t i = 0; i < length && i < 8; ++i)
        packed |= uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
    return packed;
}

constexpr uint64_t length_mask(size_t length)
{
    return length >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * length)) - 1;
}

constexpr unsigned word_slot(uint32_t multiplier, const char* s, size_t length)
{
    uint32_t first = static_cast<unsigned char>(s[0]);
    uint32_t last = static_cast<unsigned char>(s[length - 1]);
    uint32_t key = first * 32u + last + static_cast<uint32_t>(length) * 4096u;
    return (key * multiplier) >> 26;  // the top 6 bits: one of 64 slots
}

// Whether every word of both tables gets a slot of its own under multiplier.
template <size_t B, size_t S>
constexpr bool words_apart(uint32_t multiplier, const char* const (&be)[B],
                           const char* const (&small)[S])
{
    uint64_t taken = 0;
    auto take = [&](const char* w) {
        uint64_t bit = uint64_t{1} << word_slot(multiplier, w, text_length(w));
        if (taken & bit)
            return false;
        taken |= bit;
        return true;
    };
    for (const char* w : be)
        if (!take(w))
            return false;
    for (const char* w : small)
        if (!take(w))
            return false;
    return true;
}

template <size_t B, size_t S>
constexpr WordHash make_word_hash(const char* const (&be)[B], const char* const (&small)[S])
{
    WordHash h{};
    // Odd multipliers from the golden ratio's on, until one places every word.
    // The search starts where it first succeeds for these tables (k = 10606), so
    // that it stays within every compiler's limit on compile-time steps; should
    // the tables change, it goes on from there.
    for (uint32_t k = 10606; k < 100000 && !h.found; ++k) {
        h.multiplier = 0x9E3779B1u + 2u * k;
        h.found = words_apart(h.multiplier, be, small);
    }
    for (WordSlot& slot : h.slots)
        slot = WordSlot{0, 0, 0, KIND_NONE};
    if (!h.found)
        return h;
    for (const char* w : be) {
        size_t n = text_length(w);
        h.slots[word_slot(h.multiplier, w, n)] = WordSlot{
            packed_text(w, n), length_mask(n), static_cast<unsigned char>(n), KIND_BE_VERB};
    }
    for (const char* w : small) {
        size_t n = text_length(w);
        h.slots[word_slot(h.multiplier, w, n)] = WordSlot{
            packed_text(w, n), length_mask(n), static_cast<unsigned char>(n), KIND_SMALL_WORD};
    }
    return h;
}

template <size_t N>
constexpr size_t longest(const char* const (&words)[N])
{
    size_t most = 0;
    for (const char* w : words)
        most = text_length(w) > most ? text_length(w) : most;
    return most;
}
static_assert(longest(BE_VERBS) <= 8 && longest(SMALL_WORDS) <= 8,
              "a table word is compared as one eight-byte number");

constexpr WordHash WORD_HASH = make_word_hash(BE_VERBS, SMALL_WORDS);
static_assert(WORD_HASH.found, "the word tables need a larger hash");

// Which of the two tables the word (of the given length) stands in. Without
// a branch on the comparison: which words are table words is no pattern a
// processor can learn.
inline WordKind word_kind(const char* norm, size_t length)
{
    if (length == 0)
        return KIND_NONE;
    const WordSlot& slot = WORD_HASH.slots[word_slot(WORD_HASH.multiplier, norm, length)];
    // A slot's length is at most 8, so a word that equals it is read whole.
    bool same =
        (slot.length == length) & (((first_eight_bytes(norm) ^ slot.text) & slot.mask) == 0);
    static_assert(KIND_NONE == 0);
    return static_cast<WordKind>(slot.kind & -static_cast<int>(same));
}

// A suffix of at most four characters as the top bytes of a word's last four.
struct Suffix {
    uint32_t text;   // its characters, the last in the highest byte
    unsigned shift;  // how far the last four are shifted down to leave only it
};

template <size_t N>
constexpr bool all_short(const char* const (&words)[N])
{
    for (const char* w : words)
        if (text_length(w) == 0 || text_length(w) > 4)
            return false;
    return true;
}
static_assert(all_short(NOUN_SUFFIX_TEXTS), "a suffix is one to four characters");

constexpr Suffix make_suffix(const char* s)
{
    size_t n = text_length(s);
    return Suffix{static_cast<uint32_t>(packed_text(s, n)), static_cast<unsigned>(8 * (4 - n))};
}

constexpr Suffix NOUN_SUFFIXES[] = {make_suffix(NOUN_SUFFIX_TEXTS[0]),
                                    make_suffix(NOUN_SUFFIX_TEXTS[1]),
                                    make_suffix(NOUN_SUFFIX_TEXTS[2])};
static_assert(sizeof NOUN_SUFFIXES / sizeof NOUN_SUFFIXES[0] ==
              sizeof NOUN_SUFFIX_TEXTS / sizeof NOUN_SUFFIX_TEXTS[0]);

// The last four characters of the word, the last in the highest byte; a
// shorter word has zeros below its first, which no suffix character matches.
inline uint32_t last_four(const char* norm, size_t length)
{
    // The four bytes before the end, or the first four shifted up for a shorter
    // norm (whose bytes after it are zeros); selected, not branched on.
    size_t longer = size_t{0} - (length >= 4);  // all ones for a norm of four or more
    size_t at = (length - 4) & longer;
    size_t missing = (4 - length) & ~longer;
    uint32_t bytes;
    std::memcpy(&bytes, norm + at, sizeof bytes);
    return static_cast<uint32_t>(uint64_t{bytes} << (8 * missing));
}

// The same answer as match_wildcard("*" + suffix, norm), without the general
// matcher on the per-word path.
inline bool ends_with(uint32_t last, const Suffix& suffix)
{
    return (last >> suffix.shift) == suffix.text;
}

// How many of the suffixes the word ends with.
inline uint32_t suffixes_ending(uint32_t last)
{
    uint32_t count = 0;
#pragma GCC unroll 4
    for (const Suffix& suffix : NOUN_SUFFIXES)
        count += ends_with(last, suffix);
    return count;
}

}  // namespace

void reset_statistics_state()
{
    be_verb_flag = false;
    counted_through = -1;
}

void update_word_statistics(const Token& token, int norm_length, uint16_t syllables,
                            bool sentence_end)
{
    if (token.position <= counted_through)
        return;
    counted_through = token.position;
    ++counters.words;
    if (sentence_end) {
        ++counters.sentences;
        if (be_verb_flag) {
            ++counters.passive_sentences;
            be_verb_flag = false;
        }
    }
    size_t length = static_cast<size_t>(norm_length);
    WordKind kind = word_kind(token.norm, length);
    be_verb_flag |= kind == KIND_BE_VERB;
    counters.small_words += kind == KIND_SMALL_WORD;
    counters.syllables += syllables;
    counters.complex_words += syllables >= 3;
    counters.suffix_words += suffixes_ending(last_four(token.norm, length));
}

void end_word_statistics()
{
    if (counters.words > 0 && counters.sentences == 0)
        counters.sentences = 1;
}
