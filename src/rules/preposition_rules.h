// Sentence rules run at every sentence end: a final preposition, too many "of"s.
#pragma once

struct Token;

// Run both rules for the word that ends a sentence and start the "of" count
// again; false when the user answered Quit.
bool check_prepositions(const Token& word);
// True when the word's normal form is one of the 40 prepositions.
bool is_preposition(const Token& word);
