// The sorted table of up to 1500 phrases, its first-letter index and the
// problem-category texts that descriptions and suggestions abbreviate as "^X".
#pragma once
#include <cstddef>
#include <cstdint>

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

struct PhraseTable {
    PhraseEntry entries[PHRASE_MAX];
    uint16_t count;
    int16_t letter_index[26];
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
int insertion_point(const PhraseEntry& entry);
void insert_phrase(const PhraseEntry& entry, int index);
void remove_phrase(int& index);
