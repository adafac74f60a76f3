// Phrase editing.
#include "phrases/phrase_edit.h"
int add_phrase(const char*, const char*, const char*, int, int&) { return 1; }
int change_phrase(const char*, const char*, const char*, int, int&) { return 1; }
int search_phrases(const char*, int, int&) { return 1; }
