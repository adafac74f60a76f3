// One complete check of one document.
#pragma once
#include "base/rule_ids.h"
#include "markup/markup_map.h"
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
// The check of the document at path, read as the MARKUP setting and its name say.
void check_document(const char* path);
// The same for standard input, under name (copied first, so that the report's
// context can be read back as from a file).
void check_standard_input(const char* name);
// The lowest level of a reported problem that fails a batch run (--fail-level);
// set at start-up, before any worker of the run is started.
extern Level batch_fail_level;
// The batch exit status of the document just checked: 2 when it could not be
// opened or read, 1 when a problem of batch_fail_level or above was reported,
// else 0.
int document_batch_status();
// The check of length bytes in memory (an editor's buffer) as a document named
// name, read as kind says; the bytes must stay until it returns.
void check_document_text(const char* name, const unsigned char* bytes, int64_t length,
                         MarkupKind kind);
