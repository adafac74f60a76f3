// Finding the phrases of the table in the running text.
#pragma once
#include <cstdint>

struct Token;
struct PhraseEntry;

void clear_phrase_ignores();
// Index of the first entry to try, or -1.
int first_candidate(const Token& token);
// Returns false when the user answered Quit.
bool match_phrases(const Token& token);
// The word after the current one, read already: word holds it (its text
// empty when found is false, at the end of the document), and after is the
// reading position the read left.
struct WordAfter {
    const Token* word;
    bool found;
    int64_t after;
};
// match_phrases with the word after the token read already, the reader where
// that read left it; it is left there again, so the word need not be read twice.
bool match_phrases_before(const Token& token, const WordAfter& next);
bool report_phrase(PhraseEntry& entry);
// The entry whose problem is being reported, for the outputs that name its
// pattern; null outside report_phrase.
extern const PhraseEntry* reported_phrase;
