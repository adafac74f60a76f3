// Finding the phrases of the table in the running text.
#pragma once

struct Token;
struct PhraseEntry;

void clear_phrase_ignores();
// Index of the first entry to try, or -1.
int first_candidate(const Token& token);
// Returns false when the user answered Quit.
bool match_phrases(const Token& token);
// match_phrases with the word after the token read already into next (found
// false: the document ended before one, and its text is empty), the reader
// where that read left it. It is left there again, so that next need not be
// read twice.
bool match_phrases_before(const Token& token, const Token& next, bool found);
bool report_phrase(PhraseEntry& entry);
// The entry whose problem is being reported, for the outputs that name its
// pattern; null outside report_phrase.
extern const PhraseEntry* reported_phrase;
