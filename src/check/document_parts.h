// A large plain-text document checked in parts, each part by a process of its
// own: where the parts lie, the check of one part, the joining of what the
// parts found, and the end of the whole check once every part is in. The
// report, lines and summary are those of the document checked whole.
#pragma once
#include <cstdint>

#include "text/check_counters.h"
#include "text/tallies.h"

// The stretch of a document a part starts in: from a line's start to the next
// part's stretch. The part itself begins at the first place in its stretch
// where a sentence ends that leaves nothing to the next: no "of" counted, no
// be-verb pending, no word whose rules are not done with.
struct DocumentPart {
    int64_t from;  // 0, or just after a line end
    int64_t to;    // the next part's stretch; INT64_MAX for the last part
};

// What a part found, joined in order with what the parts before it found.
struct PartTotals {
    CheckCounters counters;
    Tallies tallies;
    bool stopped;      // its check stopped: the parts after it count for nothing
    bool open_failed;  // it could not open the document
    bool read_failed;  // its bytes were cut short: the parts after it count for nothing
};

// The most parts a document is cut into.
constexpr int DOCUMENT_PARTS_MAX = 256;

// The stretches of the regular file at path, of length bytes, for a check by
// `workers` workers in parts of at least min_bytes each, the later parts
// smaller than the first ones: their count (1 when the document is best
// checked whole, or cannot be read), the stretches in parts.
int plan_document_parts(const char* path, int64_t length, int workers, int64_t min_bytes,
                        DocumentPart* parts);

// The lines before the stretch of the part being checked, for the places of
// its problems; called with the document open. False when they cannot be
// counted.
using LinesBeforePart = bool (*)(uint64_t& lines);

// One part of the document at path checked, as plain text: its problems are
// told as the whole check would tell them; nothing is told at the end (no
// balance, no summary, no failure message). What it found goes into totals.
void check_document_part(const char* path, const DocumentPart& part, LinesBeforePart lines_before,
                         PartTotals& totals);

// The totals of the parts so far (whole) and of the next part: whole holds
// what the document checked whole up to the next part's end would hold. The
// part's tallies are read again on top of whole's when joining them needs a
// place the part did not keep (the document at path is opened for that).
void join_part_totals(const char* path, const DocumentPart& part, PartTotals& whole,
                      const PartTotals& next);

// A line's start in a document checked in parts, and its number: what the
// parts counted, from which the places found at the end are counted on.
struct LineStart {
    int64_t offset;
    uint64_t line;
};

// The end of the check of the document at path once every part is joined in
// whole: the balance, the failure messages and the summary, as the whole
// check gives them. wrote: the parts wrote to standard output; starts: count
// line starts, in order, that the parts counted.
void finish_document_in_parts(const char* path, const PartTotals& whole, bool wrote,
                              const LineStart* starts, int count);
