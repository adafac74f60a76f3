// The sorted table of up to 1500 phrases, its first-letter index and the
// problem-category texts that descriptions and suggestions abbreviate as "^X".
#pragma once
#include <cstddef>
#include <cstdint>

struct Token;

constexpr int PHRASE_MAX = 1500;
constexpr int PHRASE_WORDS = 8;
// Room for any text built from a phrase line: a 120-character line of codes expanded.
constexpr std::size_t PHRASE_TEXT_CAPACITY = 4096;
// Widest description or suggestion shown or saved; a longer one (only a hand-edited
// file holds one) is cut to this many characters when it is shown.
constexpr std::size_t PHRASE_FIELD_MAX = 40;

struct PhraseEntry {
    uint16_t words[PHRASE_WORDS];  // pool offsets; slots after the last word name an empty text
    uint16_t description;
    uint16_t suggestion;
    uint8_t ignored;
    uint8_t severity;
};

// The keys of the first-letter index: a to z (either case) are 0 to 25, and
// every phrase whose first word begins with a byte from 0x80 up (a letter of
// UTF-8) is under the one key LETTER_KEY_OTHER.
constexpr int LETTER_KEY_OTHER = 26;
constexpr int LETTER_KEYS = 27;
// The key of a first word's first character, or -1 for one that is no letter.
constexpr int letter_key(char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a';
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    return static_cast<unsigned char>(c) >= 0x80 ? LETTER_KEY_OTHER : -1;
}

struct PhraseTable {
    PhraseEntry entries[PHRASE_MAX];
    uint16_t count;
    int16_t letter_index[LETTER_KEYS];
    // Which build of the first-word lookup this table was indexed by: a table
    // copied over this one brings its own and is indexed again.
    uint32_t lookup_stamp;
};

extern PhraseTable phrase_table;
extern const char* const category_texts[26];

int phrase_count();
// The entry at the index, or nullptr when the index is not below the count.
const PhraseEntry* phrase_at(int index);
const char* phrase_word(const PhraseEntry& entry, int i);
// These write a NUL-terminated text into out (cut to size) and return its length.
std::size_t phrase_text(const PhraseEntry& entry, char* out, std::size_t size);
std::size_t phrase_description(const PhraseEntry& entry, char* out, std::size_t size);
std::size_t phrase_suggestion(const PhraseEntry& entry, char* out, std::size_t size);
int phrase_severity(const PhraseEntry& entry);
std::size_t expand_categories(const char* text, char* out, std::size_t size);
std::size_t encode_categories(const char* text, char* out, std::size_t size);
// Order of two phrase texts: character codes with letters folded to one case.
int compare_phrase_texts(const char* a, const char* b);
void rebuild_letter_index();

// The entries by their first word, for finding the first candidate of a
// document word without walking every entry of its letter: the first words
// without wildcards in a hash table, the others in a list per letter. Built
// with the letter index (every change of the table goes through that), and
// again whenever the table does not carry the stamp and count it was built for.
constexpr int LOOKUP_SLOTS = 4096;  // a power of two, more than twice PHRASE_MAX

enum : uint8_t {
    FOLLOWS_UNKNOWN = 0,  // a word that may or may not match where the one before did
    FOLLOWS_SAME = 1,     // the same text as the entry before has
    // Another word without wildcards after one without: no word matches both.
    FOLLOWS_OTHER_LITERAL = 2,
};

// The keys of the stretches of first words with wildcards: the character after
// the letter, 'a' to 'z', then WILD_KEY_OTHER for any other, and WILD_KEY_ANY for
// a wildcard there (a first word that any second character may match).
constexpr int WILD_KEY_OTHER = 26;
constexpr int WILD_KEY_ANY = 27;
constexpr int WILD_KEYS = 28;
constexpr int WILD_TAIL_MAX = 4;

struct PhraseLookup {
    // The build, also written into the table indexed; builds count from 1, so
    // that no table carries the stamp before the first.
    uint32_t stamp = UINT32_MAX;
    uint16_t count;  // the table's count when built
    // The first entry with a literal first word, index -1: free; and that
    // word's key: its first eight characters, zeros after a shorter word.
    int16_t slots[LOOKUP_SLOTS];
    uint64_t keys[LOOKUP_SLOTS];
    // Bit s % 64 of taken[s / 64]: slot s holds an entry. Most words are no
    // first word and find their first slot free in these 512 bytes, which stay
    // in the cache, without a look at the larger arrays.
    uint64_t taken[LOOKUP_SLOTS / 64];
    // The entries whose first word has a wildcard, by their letter, then by
    // the key of the character after it (wild_key), each stretch in table order.
    int16_t wild[PHRASE_MAX];
    int16_t wild_begin[LETTER_KEYS * WILD_KEYS + 1];  // stretch letter key * WILD_KEYS + key
    int16_t wild_letter[LETTER_KEYS + 1];             // the letter key's stretches together
    // Per place of wild: what a word must have for the first word to match it:
    // the letters among its first eight characters before its first "*", each
    // at its place (mask over them), as many characters as it has letters, and
    // its last letters after its last wildcard (at most WILD_TAIL_MAX).
    // The letters are those before the first "*", "?" places left out: they
    // stand at their bytes in a word with an ASCII character (one byte) at
    // each "?" place (wild_open, those places' high bits); in any other word
    // only the letters before the first "?" do.
    uint64_t wild_prefix[PHRASE_MAX];
    uint64_t wild_mask[PHRASE_MAX];
    uint64_t wild_open[PHRASE_MAX];
    uint8_t wild_length[PHRASE_MAX];
    uint8_t wild_tail_length[PHRASE_MAX];
    char wild_tail[PHRASE_MAX][WILD_TAIL_MAX];
    // 1 where those needs are all the first word asks: one "*" and ASCII
    // letters, every letter before it among the first eight and every letter
    // after it in the tail ("re*", "re*ment", "*ness"); a word that has them
    // matches.
    uint8_t wild_decided[PHRASE_MAX];
    // Per entry: how its first word follows the entry before's (FOLLOWS_*).
    uint8_t follows[PHRASE_MAX];
    // Per entry: the character its second word begins with when that is no
    // wildcard (a word that matches begins with it), else 0, also for an entry
    // of one word.
    char second_lead[PHRASE_MAX];
    // Per entry: the end of the entries from it on with its first word, and
    // the leads of those: bit c - 'a' for a lower-case letter, LEADS_OTHER for
    // anything else (none, a wildcard or another character).
    int16_t run_end[PHRASE_MAX];
    uint32_t run_leads[PHRASE_MAX];
};

constexpr uint32_t LEADS_OTHER = uint32_t{1} << 26;

extern PhraseLookup phrase_lookup;

// Build phrase_lookup for the table as it stands.
void build_phrase_lookup();
// Mark phrase_lookup as built for the table as it stands (done by the build,
// and for a lookup and table read back together from a phrase image).
void stamp_phrase_lookup();
// Whether every index that phrase_lookup and the letter index hold stays
// within the table: what a lookup read from a file must show before its use.
bool phrase_lookup_sound();

// The first entry of the run of the letter (lower case, or the first byte of
// a UTF-8 letter) whose first word matches the token's normalised word, or
// -1: what walking the run would find.
int lookup_first_word(char letter, const Token& token);
int insertion_point(const PhraseEntry& entry);
void insert_phrase(const PhraseEntry& entry, int index);
void remove_phrase(int& index);
