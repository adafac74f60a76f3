// The counters of the document under check: what the reader, the statistics and
// the rules count, and what the summary reports.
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
    uint32_t reported_at_level[3] = {};  // the reported problems by level: notes, warnings, errors
};

extern CheckCounters counters;

// All counters back to zero, for a new document.
void reset_counters();
