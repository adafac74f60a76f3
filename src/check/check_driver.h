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

// The check of one document. The driver keeps how it ended and the counters;
// every other part belongs to its module (the phrase matcher's ignores, the rule
// switches, the reader, the passive-sentence flag, the "of" count, the report,
// the displays, the summary colours) and is reset only by that module's own
// reset, which reset_document_check calls.
struct DocumentCheck {
    bool open_failed;  // how the last check_document ended, for the batch exit status
    bool read_failed;
};

extern DocumentCheck document_check;

void reset_counters();
// Every per-document state made new, for the document just opened (the report
// name is chosen for it). Draws the empty windows when the output draws.
void reset_document_check();
void check_document(const char* path);
