// Phrase matching.
#include "phrases/phrase_match.h"
void clear_phrase_ignores() {}
int first_candidate(const Token&) { return -1; }
bool match_phrases(const Token&) { return true; }
bool report_phrase(PhraseEntry&) { return true; }
