// Test helpers for the document-checking tests: a fresh per-document state,
// tokens and counters. Documents are written into a TempDir.
#pragma once
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "text/document_reader.h"

// Default settings, strict words as given, and every per-document state reset
// as the check driver resets it.
void reset_check_state(bool strict);

// Open the file (the test fails when it cannot be opened) after reset_check_state.
void open_for_test(const std::string& path, bool strict = true);

// Every token read_token returns from the open document, as their raw text.
std::vector<std::string> read_all_texts();

// Counter values for set_counters: the fields named are set, every other one is 0.
struct CounterValues {
    uint32_t words = 0, sentences = 0, syllables = 0, complex_words = 0, passive_sentences = 0,
             small_words = 0, suffix_words = 0, problems_detected = 0, problems_reported = 0;
};
void set_counters(const CounterValues& v);

// A token built as the reader builds one, at the given position.
Token make_token(const char* text, int64_t position = 0);
