// The phrase table.
#include "phrases/phrase_table.h"

PhraseTable phrase_table;
const char* const category_texts[26] = {};

int phrase_count() { return phrase_table.count; }
const PhraseEntry* phrase_at(int) { return nullptr; }
const char* phrase_word(const PhraseEntry&, int) { return ""; }
std::size_t phrase_text(const PhraseEntry&, char* out, std::size_t) { out[0] = 0; return 0; }
std::size_t phrase_description(const PhraseEntry&, char* out, std::size_t) { out[0] = 0; return 0; }
std::size_t phrase_suggestion(const PhraseEntry&, char* out, std::size_t) { out[0] = 0; return 0; }
int phrase_severity(const PhraseEntry& e) { return e.severity; }
std::size_t expand_categories(const char*, char* out, std::size_t) { out[0] = 0; return 0; }
std::size_t encode_categories(const char*, char* out, std::size_t) { out[0] = 0; return 0; }
void rebuild_letter_index() {}
int insertion_point(const PhraseEntry&) { return 0; }
void insert_phrase(const PhraseEntry&, int) {}
void remove_phrase(int&) {}
