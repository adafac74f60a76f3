// Sentence rules run at every sentence end: a final preposition, too many "of"s.
#pragma once

struct Token;

bool check_prepositions(const Token& word);
bool is_preposition(const Token& word);
