// One complete check of one document, and the per-document counters.
#pragma once
#include <cstdint>

struct CheckCounters {
    uint32_t words;
    uint32_t sentences;
    uint32_t syllables;
    uint32_t complex_words;
    uint32_t passive_sentences;
    uint32_t small_words;
    uint32_t suffix_words;
    uint32_t problems_detected;
    uint32_t problems_reported;
};

extern CheckCounters counters;

// How the last check_document ended, for the batch exit status.
extern bool document_open_failed;
extern bool document_read_failed;

void reset_counters();
void reset_rule_state();
void check_document(const char* path);
