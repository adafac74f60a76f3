// The sorted phrase table, its first-letter index and the category texts that
// descriptions and suggestions abbreviate as "^A" to "^Z".
// Kept whole at about 400 lines: the lookup is the table's second index, built
// again each time the table is sorted, so the two change together.
#include "phrases/phrase_table.h"

#include "base/bits.h"
#include "phrases/string_pool.h"
#include "rules/wildcard.h"
#include "text/document_reader.h"
#include "text/unicode_letters.h"
#include <algorithm>
#include <cstdint>
#include <cstring>

PhraseTable phrase_table = {{},
                            0,
                            {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                            0};

// "Classifying a singluar" is kept as spelled: it is a stored text that files may rely on.
const char* const category_texts[26] = {
    "Awkward",
    "British spelling",
    "Often confused with ",
    "Double comparison",
    "American spelling",
    "",
    "Usage error",
    "",
    "Rewrite",
    "Jargon",
    "",
    "",
    "Often misused for ",
    "Double negative",
    "Omit",
    "Passive verb",
    "Qualifying an absolute",
    "Redundant",
    "Stilted",
    "",
    "",
    "Vague",
    "Wordy",
    "",
    "Classifying a singluar",
    "",
};

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Append text to out at *len, never past size - 1 characters.
void append(char* out, std::size_t size, std::size_t& len, const char* text)
{
    while (*text && len + 1 < size)
        out[len++] = *text++;
    out[len] = '\0';
}

// The length of the first len bytes of text without a UTF-8 character that the
// end cuts short (a cut made by bytes never leaves half a character).
std::size_t whole_characters(const char* text, std::size_t len)
{
    std::size_t lead = len;
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0 || static_cast<unsigned char>(text[lead - 1]) < 0xC0)
        return len;
    --lead;  // the lead byte of the last character
    std::size_t needs =
        static_cast<std::size_t>(utf8_length_of_lead(static_cast<unsigned char>(text[lead])));
    return len - lead >= needs ? len : lead;
}

// The expanded text, cut to the field width shown everywhere.
std::size_t expand_field(uint16_t offset, char* out, std::size_t size)
{
    std::size_t len =
        expand_categories(pool_text(offset), out, std::min(size, PHRASE_FIELD_MAX + 1));
    len = whole_characters(out, len);
    out[len] = '\0';
    return len;
}

}  // namespace

int phrase_count() { return phrase_table.count; }

const PhraseEntry* phrase_at(int index)
{
    if (index < 0 || index >= phrase_table.count)
        return nullptr;
    return &phrase_table.entries[index];
}

const char* phrase_word(const PhraseEntry& entry, int i)
{
    if (i < 0 || i >= PHRASE_WORDS)
        return "";
    return pool_text(entry.words[i]);
}

std::size_t phrase_text(const PhraseEntry& entry, char* out, std::size_t size)
{
    std::size_t len = 0;
    if (size == 0)
        return 0;
    out[0] = '\0';
    for (int i = 0; i < PHRASE_WORDS; ++i) {
        const char* word = phrase_word(entry, i);
        append(out, size, len, word);
        append(out, size, len, " ");
        if (word[0] == '\0')
            break;
    }
    return len;
}

std::size_t phrase_description(const PhraseEntry& entry, char* out, std::size_t size)
{
    return expand_field(entry.description, out, size);
}

std::size_t phrase_suggestion(const PhraseEntry& entry, char* out, std::size_t size)
{
    return expand_field(entry.suggestion, out, size);
}

int phrase_severity(const PhraseEntry& entry) { return entry.severity; }

std::size_t expand_categories(const char* text, char* out, std::size_t size)
{
    if (size == 0)
        return 0;
    // Character by character into out, never past size - 1 of them: each
    // problem line of a batch run expands two fields.
    std::size_t len = 0;
    auto put = [&](char c) {
        if (len + 1 < size)
            out[len++] = c;
    };
    for (const char* p = text; *p && len + 1 < size; ++p) {
        if (*p != '^') {
            put(*p);
            continue;
        }
        ++p;
        if (*p == '\0')
            break;
        if (*p >= 'A' && *p <= 'Z') {
            for (const char* c = category_texts[*p - 'A']; *c; ++c)
                put(*c);
        } else {
            put(*p);
        }
    }
    out[len] = '\0';
    return len;
}

std::size_t encode_categories(const char* text, char* out, std::size_t size)
{
    std::size_t len = 0;
    if (size == 0)
        return 0;
    out[0] = '\0';
    append(out, size, len, text);
    // Every category text is longer than its code, so the work is done in place.
    for (int letter = 0; letter < 26; ++letter) {
        const char* category = category_texts[letter];
        std::size_t n = std::strlen(category);
        if (n == 0)
            continue;
        char* at = std::strstr(out, category);
        if (at == nullptr)
            continue;
        at[0] = '^';
        at[1] = static_cast<char>('A' + letter);
        std::memmove(at + 2, at + n, std::strlen(at + n) + 1);
        len -= n - 2;
    }
    return len;
}

int compare_phrase_texts(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(fold(*a));
        unsigned char y = static_cast<unsigned char>(fold(*b));
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

void rebuild_letter_index()
{
    for (int16_t& first : phrase_table.letter_index)
        first = -1;
    for (int i = 0; i < phrase_table.count; ++i) {
        int key = letter_key(phrase_word(phrase_table.entries[i], 0)[0]);
        if (key >= 0 && phrase_table.letter_index[key] == -1)
            phrase_table.letter_index[key] = static_cast<int16_t>(i);
    }
    build_phrase_lookup();
}

constinit PhraseLookup phrase_lookup{};

namespace {

uint32_t lookup_builds = 0;

bool has_wildcard(const char* word)
{
    for (; *word; ++word)
        if (*word == '*' || *word == '?')
            return true;
    return false;
}

// A high bit in each zero byte of the eight; the lowest is exact, those above
// it may also flag a 0x01 byte after a zero one.
inline uint64_t zero_bytes(uint64_t bytes)
{
    return (bytes - 0x0101010101010101ull) & ~bytes & 0x8080808080808080ull;
}

// The key of a word from its first eight bytes: the characters before its end,
// zeros from there on. A word of eight characters or more has no zero byte in
// its key, so two keys are the same exactly when the words are, or when both
// are that long and begin alike.
inline uint64_t word_key(const char* eight)
{
    uint64_t bytes = first_eight_bytes(eight);
    uint64_t zero = zero_bytes(bytes);
    // With no zero byte, lowest is 0 and the mask keeps every byte.
    uint64_t lowest = zero & (~zero + 1);
    return bytes & ((lowest >> 7) - 1);
}

inline bool long_key(uint64_t key) { return (key >> 56) != 0; }

inline uint32_t key_slot(uint64_t key)
{
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 52) & (LOOKUP_SLOTS - 1);
}
static_assert(LOOKUP_SLOTS == 4096, "key_slot takes the top 12 bits");

// Word 0 of the entry, as phrase_word gives it; no word is an empty one with
// room past its eighth byte, where a long first word's rest is compared.
inline const char* first_word(int index)
{
    static constexpr char NO_WORD[16] = {};
    uint16_t offset = phrase_table.entries[index].words[0];
    return offset < POOL_SIZE ? string_pool.block + offset : NO_WORD;
}

// The key of the entry's first word (word_key).
inline uint64_t first_word_key(int index)
{
    uint16_t offset = phrase_table.entries[index].words[0];
    if (offset <= POOL_SIZE - 8)
        return word_key(string_pool.block + offset);
    // The pool may end within eight bytes of the word: the key is read from a copy.
    const char* word = first_word(index);
    char eight[8] = {};
    for (int i = 0; i < 8 && word[i] != '\0'; ++i)
        eight[i] = word[i];
    return word_key(eight);
}

// Whether the eight bytes hold the byte c (exactly: a zero byte of x ^ c).
inline bool holds_byte(uint64_t bytes, char c)
{
    return zero_bytes(bytes ^ (0x0101010101010101ull * static_cast<unsigned char>(c))) != 0;
}

// Whether the entry's first word, of the key given, has a wildcard.
inline bool first_word_wild(int index, uint64_t key)
{
    if (holds_byte(key, '*') || holds_byte(key, '?'))
        return true;
    return long_key(key) && has_wildcard(first_word(index) + 8);
}

// Whether two entries' first words, of the keys given, are the same text.
inline bool same_first_word(int a, uint64_t key_a, int b, uint64_t key_b)
{
    if (key_a != key_b)
        return false;
    return !long_key(key_a) || std::strcmp(first_word(a) + 8, first_word(b) + 8) == 0;
}

// Keep the entry for its first word unless an earlier entry has the same one.
void store_literal(int index)
{
    uint64_t key = first_word_key(index);
    for (uint32_t slot = key_slot(key);; slot = (slot + 1) & (LOOKUP_SLOTS - 1)) {
        int16_t& held = phrase_lookup.slots[slot];
        if (held < 0) {
            held = static_cast<int16_t>(index);
            phrase_lookup.keys[slot] = key;
            phrase_lookup.taken[slot / 64] |= uint64_t{1} << (slot % 64);
            return;
        }
        if (same_first_word(held, phrase_lookup.keys[slot], index, key))
            return;
    }
}

}  // namespace

namespace {

// The stretch of a first word's second character, or of a document word's:
// the one place that tells which characters share a stretch.
inline int wild_key(char second)
{
    if (second == '*' || second == '?')
        return WILD_KEY_ANY;
    if (second >= 'a' && second <= 'z')
        return second - 'a';
    return WILD_KEY_OTHER;
}

// Whether the needs that store_wild_needs keeps are all that the first word
// asks: a single "*" and no "?", ASCII letters only, at most eight of them
// before the star and at most WILD_TAIL_MAX after it. A word with those letters
// at its start and at its end, and as many characters as the pattern has
// letters, then matches: the star takes what lies between, whole characters,
// as an ASCII letter stands on each side.
bool needs_decide(const char* word)
{
    const char* star = std::strchr(word, '*');
    if (star == nullptr || std::strchr(star + 1, '*') != nullptr || std::strchr(word, '?'))
        return false;
    for (const char* p = word; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    return star - word <= 8 && std::strlen(star + 1) <= WILD_TAIL_MAX;
}

// What a word must have to match the first word with wildcards, kept at place w.
// Before the first wildcard each letter of the pattern stands at its own byte
// of the word (after a "?" no longer: in UTF-8 reading it takes one character,
// of one to four bytes, unless the word has an ASCII one there); after the last
// wildcard the letters end the word.
void store_wild_needs(int w, const char* word)
{
    PhraseLookup& l = phrase_lookup;
    uint64_t places = 0;
    uint64_t mask = 0;
    uint64_t open = 0;
    for (int i = 0; i < 8 && word[i] != '\0' && word[i] != '*'; ++i) {
        if (word[i] == '?') {
            open |= uint64_t{0x80} << (8 * i);
            continue;
        }
        places |= uint64_t{static_cast<unsigned char>(word[i])} << (8 * i);
        mask |= uint64_t{0xFF} << (8 * i);
    }
    int fixed = 0;
    std::size_t tail = 0;  // letters after the last wildcard
    for (const char* p = word; *p; ++p) {
        bool wildcard = *p == '*' || *p == '?';
        fixed += wildcard ? 0 : 1;
        tail = wildcard ? 0 : tail + 1;
    }
    std::size_t length = std::strlen(word);
    if (tail > WILD_TAIL_MAX)
        tail = WILD_TAIL_MAX;
    l.wild_prefix[w] = places;
    l.wild_mask[w] = mask;
    l.wild_open[w] = open;
    l.wild_length[w] = static_cast<uint8_t>(fixed < 255 ? fixed : 255);
    l.wild_tail_length[w] = static_cast<uint8_t>(tail);
    std::memset(l.wild_tail[w], 0, WILD_TAIL_MAX);
    std::memcpy(l.wild_tail[w], word + length - tail, tail);
    l.wild_decided[w] = needs_decide(word) ? 1 : 0;
}

// The letter's entries with wildcards in their first words, into wild by the
// key of their second characters.
int store_wild_entries(int letter, const int16_t* entries, int n, int wild)
{
    PhraseLookup& l = phrase_lookup;
    for (int key = 0; key < WILD_KEYS; ++key) {
        l.wild_begin[letter * WILD_KEYS + key] = static_cast<int16_t>(wild);
        for (int k = 0; k < n; ++k) {
            const char* word = first_word(entries[k]);
            if (wild_key(word[1]) != key)
                continue;
            store_wild_needs(wild, word);
            l.wild[wild++] = entries[k];
        }
    }
    return wild;
}

}  // namespace

void stamp_phrase_lookup()
{
    PhraseLookup& l = phrase_lookup;
    l.stamp = ++lookup_builds;
    if (l.stamp == UINT32_MAX)
        l.stamp = lookup_builds = 1;
    phrase_table.lookup_stamp = l.stamp;
    l.count = phrase_table.count;
}

bool phrase_lookup_sound()
{
    const PhraseLookup& l = phrase_lookup;
    int count = phrase_table.count;
    if (count > PHRASE_MAX || l.count != count)
        return false;
    // Each slot's entry plus one, as an unsigned number (-1, free, becomes 0),
    // eight at a time as the compiler's vector.
    using Slots = uint16_t __attribute__((vector_size(16)));
    Slots beyond = {};
    for (std::size_t s = 0; s < LOOKUP_SLOTS; s += 8) {
        Slots held;
        std::memcpy(&held, l.slots + s, sizeof held);
        beyond |= (held + 1) > static_cast<uint16_t>(count);
    }
    uint16_t any = 0;
    for (int lane = 0; lane < 8; ++lane)
        any |= beyond[lane];
    int wild = l.wild_begin[LETTER_KEYS * WILD_KEYS];
    if (any != 0 || wild < 0 || wild > count)
        return false;
    bool sound = true;
    for (int i = 0; i < LETTER_KEYS * WILD_KEYS; ++i)
        sound &= l.wild_begin[i] >= 0 && l.wild_begin[i] <= l.wild_begin[i + 1];
    for (int i = 0; i < LETTER_KEYS; ++i)
        sound &= l.wild_letter[i] >= 0 && l.wild_letter[i] <= l.wild_letter[i + 1];
    sound &= l.wild_letter[LETTER_KEYS] == wild;
    for (int w = 0; w < wild; ++w)
        sound &= l.wild[w] >= 0 && l.wild[w] < count && l.wild_tail_length[w] <= WILD_TAIL_MAX &&
                 l.wild_tail_length[w] <= l.wild_length[w];
    for (int i = 0; i < count; ++i)
        sound &= l.run_end[i] > i && l.run_end[i] <= count;
    for (int key = 0; key < LETTER_KEYS; ++key)
        sound &= phrase_table.letter_index[key] >= -1 && phrase_table.letter_index[key] < count;
    return sound;
}

void build_phrase_lookup()
{
    PhraseLookup& l = phrase_lookup;
    stamp_phrase_lookup();
    for (int16_t& slot : l.slots)
        slot = -1;
    for (uint64_t& bits : l.taken)
        bits = 0;
    // Each entry's first word looked at once: whether it has a wildcard, and
    // how it follows the one before.
    bool wild_first[PHRASE_MAX];
    uint64_t key_before = 0;
    for (int i = 0; i < phrase_table.count; ++i) {
        uint64_t key = first_word_key(i);
        wild_first[i] = first_word_wild(i, key);
        l.follows[i] = FOLLOWS_UNKNOWN;
        if (i > 0 && same_first_word(i, key, i - 1, key_before))
            l.follows[i] = FOLLOWS_SAME;
        else if (i > 0 && !wild_first[i] && !wild_first[i - 1])
            l.follows[i] = FOLLOWS_OTHER_LITERAL;
        char lead = phrase_word(phrase_table.entries[i], 1)[0];
        l.second_lead[i] = lead == '*' || lead == '?' ? '\0' : lead;
        key_before = key;
    }
    int wild = 0;
    int16_t letter_wild[PHRASE_MAX];
    for (int letter = 0; letter < LETTER_KEYS; ++letter) {
        int n = 0;
        int i = phrase_table.letter_index[letter];
        // The run that a walk from the letter's first entry goes through.
        for (; i >= 0 && i < phrase_table.count && letter_key(first_word(i)[0]) == letter; ++i) {
            if (wild_first[i])
                letter_wild[n++] = static_cast<int16_t>(i);
            else
                store_literal(i);
        }
        l.wild_letter[letter] = static_cast<int16_t>(wild);
        wild = store_wild_entries(letter, letter_wild, n, wild);
    }
    l.wild_begin[LETTER_KEYS * WILD_KEYS] = static_cast<int16_t>(wild);
    l.wild_letter[LETTER_KEYS] = static_cast<int16_t>(wild);
    for (int i = phrase_table.count - 1; i >= 0; --i) {
        char lead = l.second_lead[i];
        uint32_t bit = lead >= 'a' && lead <= 'z' ? uint32_t{1} << (lead - 'a') : LEADS_OTHER;
        bool more = i + 1 < phrase_table.count && l.follows[i + 1] == FOLLOWS_SAME;
        l.run_end[i] = more ? l.run_end[i + 1] : static_cast<int16_t>(i + 1);
        l.run_leads[i] = more ? l.run_leads[i + 1] | bit : bit;
    }
}

namespace {

// Whether the word has what the first word with wildcards at place w needs:
// most words fail here, without the matcher.
inline bool may_match_wild(int w, uint64_t eight, const char* norm, size_t& length)
{
    const PhraseLookup& l = phrase_lookup;
    // A "?" takes one character where a letter follows it: an ASCII one is a
    // byte, so the letters after it stand at their places too. Before another
    // character only the bytes below the first "?" are the letters' own.
    uint64_t mask = l.wild_mask[w];
    uint64_t open = eight & l.wild_open[w];
    if (open != 0) [[unlikely]]
        mask &= ((l.wild_open[w] & (~l.wild_open[w] + 1)) >> 7) - 1;
    if ((eight & mask) != (l.wild_prefix[w] & mask))
        return false;
    if (length == SIZE_MAX)
        length = std::strlen(norm);
    if (length < l.wild_length[w])
        return false;
    // The tail's letters are fixed ones: the word is at least that long.
    size_t tail = l.wild_tail_length[w];
    const char* end = norm + length - tail;
    for (size_t i = 0; i < tail; ++i)
        if (end[i] != l.wild_tail[w][i])
            return false;
    return true;
}

// The first entry of wild's places from w to end that matches the word and
// stands before found (-1: anywhere), or found.
inline int first_wild_in(int w, int end, int found, uint64_t eight, const char* norm,
                         size_t& length)
{
    const PhraseLookup& l = phrase_lookup;
    for (; w < end; ++w) {
        int index = l.wild[w];
        if (found >= 0 && index > found)
            break;
        if (may_match_wild(w, eight, norm, length) &&
            (l.wild_decided[w] != 0 || match_wildcard(first_word(index), norm)))
            return index;
    }
    return found;
}

// The letter's entries with wildcards in their first words that the word's
// second character may match, and those with a wildcard there, tried in table
// order up to the literal entry found (-1: none): each stretch is in table
// order, so the first of the two stretches' first matches is the walk's.
[[gnu::noinline]] int first_wild_entry(unsigned letter, int found, const char* norm)
{
    const int16_t* begin = phrase_lookup.wild_begin + letter * WILD_KEYS;
    int key = wild_key(norm[1]);
    uint64_t eight = first_eight_bytes(norm);
    size_t length = SIZE_MAX;
    found = first_wild_in(begin[key], begin[key + 1], found, eight, norm, length);
    return first_wild_in(begin[WILD_KEY_ANY], begin[WILD_KEY_ANY + 1], found, eight, norm, length);
}

inline int with_wild_entries(unsigned letter, int found, const char* norm)
{
    if (phrase_lookup.wild_letter[letter] != phrase_lookup.wild_letter[letter + 1])
        return first_wild_entry(letter, found, norm);
    return found;
}

// The probe for a word of eight characters or more, from the first slot whose
// key is the word's: such keys tell only the first eight characters.
[[gnu::noinline]] int lookup_long_word(unsigned letter, uint32_t slot, uint64_t key,
                                       const char* norm)
{
    int found = -1;
    for (;; slot = (slot + 1) & (LOOKUP_SLOTS - 1)) {
        int16_t held = phrase_lookup.slots[slot];
        if (held < 0)
            break;
        if (phrase_lookup.keys[slot] == key && std::strcmp(first_word(held) + 8, norm + 8) == 0) {
            found = held;
            break;
        }
    }
    return with_wild_entries(letter, found, norm);
}

[[gnu::noinline]] int lookup_after_build(char letter, const Token& token)
{
    build_phrase_lookup();
    return lookup_first_word(letter, token);
}

// The lookup under letter key l, its index built.
[[gnu::always_inline]] inline int lookup_key(unsigned l, const Token& token)
{
    int found = -1;
    // A first word without wildcards matches only the very same word. A
    // token's norm holds zeros after its characters: its first eight bytes
    // are its key as they stand.
    uint64_t key = first_eight_bytes(token.norm);
    uint32_t home = key_slot(key);
    if (((phrase_lookup.taken[home / 64] >> (home % 64)) & 1) == 0)
        return with_wild_entries(l, found, token.norm);
    for (uint32_t slot = home;; slot = (slot + 1) & (LOOKUP_SLOTS - 1)) {
        int16_t held = phrase_lookup.slots[slot];
        if (held < 0)
            break;
        if (phrase_lookup.keys[slot] == key) {
            if (long_key(key))
                return lookup_long_word(l, slot, key, token.norm);
            found = held;
            break;
        }
    }
    return with_wild_entries(l, found, token.norm);
}

// lookup_first_word for a word that begins with no letter a to z: one of UTF-8.
[[gnu::noinline]] int lookup_other_letter(char letter, const Token& token)
{
    int key = letter_key(letter);
    if (key != LETTER_KEY_OTHER || phrase_table.letter_index[key] < 0)
        return -1;
    if (phrase_lookup.stamp != phrase_table.lookup_stamp ||
        phrase_lookup.count != phrase_table.count)
        return lookup_after_build(letter, token);
    return lookup_key(static_cast<unsigned>(key), token);
}

}  // namespace

// The common path makes no call, so that it needs no registers saved.
int lookup_first_word(char letter, const Token& token)
{
    unsigned l = static_cast<unsigned>(letter - 'a');
    if (l >= 26)
        return lookup_other_letter(letter, token);
    if (phrase_table.letter_index[l] < 0)
        return -1;
    if (phrase_lookup.stamp != phrase_table.lookup_stamp ||
        phrase_lookup.count != phrase_table.count)
        return lookup_after_build(letter, token);
    return lookup_key(l, token);
}

int insertion_point(const PhraseEntry& entry)
{
    int first = letter_key(phrase_word(entry, 0)[0]);
    int index = 0;
    if (first >= 0 && phrase_table.letter_index[first] >= 0)
        index = phrase_table.letter_index[first];
    char key[PHRASE_TEXT_CAPACITY];
    char other[PHRASE_TEXT_CAPACITY];
    phrase_text(entry, key, sizeof key);
    while (index < phrase_table.count) {
        phrase_text(phrase_table.entries[index], other, sizeof other);
        if (compare_phrase_texts(other, key) >= 0)
            break;
        ++index;
    }
    return index;
}

void insert_phrase(const PhraseEntry& entry, int index)
{
    int count = phrase_table.count;
    if (count >= PHRASE_MAX)
        return;  // the callers check for room; never write past the table
    if (index < 0)
        index = 0;
    if (index > count)
        index = count;
    std::memmove(&phrase_table.entries[index + 1], &phrase_table.entries[index],
                 sizeof(PhraseEntry) * static_cast<std::size_t>(count - index));
    phrase_table.entries[index] = entry;
    phrase_table.count = static_cast<uint16_t>(count + 1);
    rebuild_letter_index();
}

void remove_phrase(int& index)
{
    int count = phrase_table.count;
    if (index < 0 || index >= count)
        return;
    std::memmove(&phrase_table.entries[index], &phrase_table.entries[index + 1],
                 sizeof(PhraseEntry) * static_cast<std::size_t>(count - index - 1));
    phrase_table.count = static_cast<uint16_t>(count - 1);
    if (index >= phrase_table.count)
        --index;
    rebuild_letter_index();
}
