// One complete check of one document.
#pragma once
#include <cstdint>

#include "text/check_counters.h"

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

// Every per-document state made new, for the document just opened (the report
// name is chosen for it). Draws the empty windows when the output draws.
void reset_document_check();
void check_document(const char* path);
// The same for length bytes in memory (an editor's buffer) under name; the
// bytes must stay until the check returns.
void check_memory_document(const char* name, const unsigned char* bytes, int64_t length);
