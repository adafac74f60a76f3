// The phrase file.
#include "phrases/phrase_file.h"
void set_pattern_file(const char*) {}
const char* pattern_file() { return "tavrel.tvp"; }
int load_phrase_file() { return 1; }
int parse_phrase_line(const char*, PhraseEntry&) { return 1; }
int save_phrase_file() { return 1; }
