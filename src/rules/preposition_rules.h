// Sentence rules run at every sentence end: a final preposition, too many "of"s.
#pragma once

#include <cstdint>

struct Token;

extern uint32_t of_count;  // the word "of" in the sentence being checked
// The first "of" of the sentence being checked: where the too-many-"of"s
// problem stands.
struct FirstOf {
    int64_t start;
    int64_t end;
};
extern FirstOf first_of;

// Count the word "of" for the sentence the driver is checking.
void count_of_word(const Token& token);
// Document start: no "of" counted.
void reset_preposition_count();

// Run both rules for the word that ends a sentence and start the "of" count
// again; false when the user answered Quit.
bool check_prepositions(const Token& word);
// True when the word's normal form is one of the 40 prepositions.
bool is_preposition(const Token& word);
