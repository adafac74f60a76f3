// Reading, validating and writing the phrase file.
#pragma once
#include "phrases/phrase_table.h"

constexpr int PHRASE_LINE_MAX = 120;

void set_pattern_file(const char* name);
const char* pattern_file();
// Returns 0 when the file was read, 1 when it cannot be opened or a line fails to parse.
int load_phrase_file();
// Returns 0, or 1 after showing its own message.
int parse_phrase_line(const char* line, PhraseEntry& entry);
// Returns 0 on success, 1 after showing a message; the old file survives every failure.
int save_phrase_file();
