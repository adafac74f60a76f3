// The sorted phrase table, its first-letter index and the category texts that
// descriptions and suggestions abbreviate as "^A" to "^Z".
#include "phrases/phrase_table.h"
#include <cstring>
#include "phrases/string_pool.h"
#include "rules/wildcard.h"

PhraseTable phrase_table = {{}, 0, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};

// "Classifying a singluar" is kept as spelled: it is a stored text that files may rely on.
const char* const category_texts[26] = {
    "Awkward",           "British spelling", "Often confused with ", "Double comparison",
    "American spelling", "",                 "Usage error",          "",
    "Rewrite",           "Jargon",           "",                     "",
    "Often misused for ", "Double negative", "Omit",                 "Passive verb",
    "Qualifying an absolute", "Redundant",   "Stilted",              "",
    "",                  "Vague",            "Wordy",                "",
    "Classifying a singluar", "",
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

// The expanded text, cut to the field width shown everywhere.
std::size_t expand_field(uint16_t offset, char* out, std::size_t size)
{
    char full[PHRASE_TEXT_CAPACITY];
    std::size_t n = expand_categories(pool_text(offset), full, sizeof full);
    if (n > PHRASE_FIELD_MAX)
        full[PHRASE_FIELD_MAX] = '\0';
    std::size_t len = 0;
    if (size == 0)
        return 0;
    append(out, size, len, full);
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
    std::size_t len = 0;
    if (size == 0)
        return 0;
    out[0] = '\0';
    for (const char* p = text; *p; ++p) {
        if (*p != '^') {
            char one[2] = {*p, '\0'};
            append(out, size, len, one);
            continue;
        }
        ++p;
        if (*p == '\0')
            break;
        if (*p >= 'A' && *p <= 'Z') {
            append(out, size, len, category_texts[*p - 'A']);
        } else {
            char one[2] = {*p, '\0'};
            append(out, size, len, one);
        }
    }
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
        char c = fold(phrase_word(phrase_table.entries[i], 0)[0]);
        if (c >= 'a' && c <= 'z' && phrase_table.letter_index[c - 'a'] == -1)
            phrase_table.letter_index[c - 'a'] = static_cast<int16_t>(i);
    }
    build_phrase_lookup();
}

PhraseLookup phrase_lookup;

namespace {

bool has_wildcard(const char* word)
{
    for (; *word; ++word)
        if (*word == '*' || *word == '?')
            return true;
    return false;
}

inline uint32_t word_hash(const char* word)
{
    uint32_t h = 2166136261u;
    for (; *word; ++word)
        h = (h ^ static_cast<unsigned char>(*word)) * 16777619u;
    return h;
}

// Word 0 of the entry, as phrase_word gives it.
inline const char* first_word(int index)
{
    uint16_t offset = phrase_table.entries[index].words[0];
    return offset < POOL_SIZE ? string_pool.block + offset : "";
}

inline uint16_t hash_tag(uint32_t h) { return static_cast<uint16_t>(h >> 16); }

inline bool seen_bit(uint32_t h)
{
    uint32_t bit = h & (LOOKUP_SEEN_WORDS * 64 - 1);
    return (phrase_lookup.seen[bit / 64] >> (bit % 64)) & 1u;
}

bool lookup_is_current()
{
    return phrase_lookup.count == phrase_table.count &&
           std::memcmp(phrase_lookup.letter_index, phrase_table.letter_index,
                       sizeof phrase_lookup.letter_index) == 0;
}

// Keep the entry for its first word unless an earlier entry has the same one.
void store_literal(int index)
{
    const char* word = first_word(index);
    uint32_t h = word_hash(word);
    uint32_t bit = h & (LOOKUP_SEEN_WORDS * 64 - 1);
    phrase_lookup.seen[bit / 64] |= uint64_t{1} << (bit % 64);
    for (uint32_t slot = h;; ++slot) {
        int16_t& held = phrase_lookup.slots[slot & (LOOKUP_SLOTS - 1)];
        if (held < 0) {
            held = static_cast<int16_t>(index);
            phrase_lookup.tags[slot & (LOOKUP_SLOTS - 1)] = hash_tag(h);
            return;
        }
        if (std::strcmp(first_word(held), word) == 0)
            return;
    }
}

}  // namespace

void build_phrase_lookup()
{
    PhraseLookup& l = phrase_lookup;
    l.count = phrase_table.count;
    std::memcpy(l.letter_index, phrase_table.letter_index, sizeof l.letter_index);
    for (int16_t& slot : l.slots)
        slot = -1;
    for (uint64_t& bits : l.seen)
        bits = 0;
    int wild = 0;
    for (int letter = 0; letter < 26; ++letter) {
        l.wild_begin[letter] = static_cast<int16_t>(wild);
        int i = phrase_table.letter_index[letter];
        if (i < 0)
            continue;
        // The run that a walk from the letter's first entry goes through.
        for (; i < phrase_table.count && fold(first_word(i)[0]) == 'a' + letter; ++i) {
            if (has_wildcard(first_word(i)))
                l.wild[wild++] = static_cast<int16_t>(i);
            else
                store_literal(i);
        }
    }
    l.wild_begin[26] = static_cast<int16_t>(wild);
    for (int i = 0; i < phrase_table.count; ++i) {
        l.same_first[i] = i > 0 && std::strcmp(first_word(i), first_word(i - 1)) == 0;
        char lead = phrase_word(phrase_table.entries[i], 1)[0];
        l.second_lead[i] = lead == '*' || lead == '?' ? '\0' : lead;
    }
}

int lookup_first_word(char letter, const char* norm)
{
    if (letter < 'a' || letter > 'z' || phrase_table.letter_index[letter - 'a'] < 0)
        return -1;
    if (!lookup_is_current())
        build_phrase_lookup();
    int found = -1;
    // A first word without wildcards matches only the very same word.
    uint32_t h = word_hash(norm);
    if (seen_bit(h)) {
        for (uint32_t slot = h;; ++slot) {
            int16_t held = phrase_lookup.slots[slot & (LOOKUP_SLOTS - 1)];
            if (held < 0)
                break;
            if (phrase_lookup.tags[slot & (LOOKUP_SLOTS - 1)] == hash_tag(h) &&
                std::strcmp(first_word(held), norm) == 0) {
                found = held;
                break;
            }
        }
    }
    int end = phrase_lookup.wild_begin[letter - 'a' + 1];
    for (int w = phrase_lookup.wild_begin[letter - 'a']; w < end; ++w) {
        int index = phrase_lookup.wild[w];
        if (found >= 0 && index > found)
            break;
        if (match_wildcard(first_word(index), norm))
            return index;
    }
    return found;
}

int insertion_point(const PhraseEntry& entry)
{
    char c = fold(phrase_word(entry, 0)[0]);
    int index = 0;
    if (c >= 'a' && c <= 'z' && phrase_table.letter_index[c - 'a'] >= 0)
        index = phrase_table.letter_index[c - 'a'];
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
