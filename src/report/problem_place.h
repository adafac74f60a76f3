// The line and columns of the current problem in the document under check,
// counted on from where the last problem was found.
#pragma once
#include <cstdint>

#include "text/problem_words.h"

// A byte of the document as a reader counts it: its line and its column in
// bytes and in characters (UTF-8 sequences; a stray byte counts as one), all
// from 1.
struct TextPlace {
    uint64_t line;
    int64_t column;
    int64_t char_column;
};

// Where a problem stands: its bytes, and the places of its first byte and of
// the byte just after its last.
struct ProblemPlace {
    bool known;  // false for a problem without a place
    ByteRange range;
    TextPlace start;
    TextPlace end;
};

// The place of the current problem. Only the start's line and byte column
// unless `whole`: then the end and the character columns too.
ProblemPlace locate_current_problem(bool whole);

// Before the document closes: the places that problems reported after its end
// (the balance of its brackets and quotation marks) stand at, for
// locate_current_problem to give once it has closed. At most eight are kept.
void locate_before_close(const ByteRange* ranges, int count);
// The line ends among the open document's bytes [from, to), read at their
// offset; false when they cannot all be read.
bool count_lines_between(int64_t from, int64_t to, uint64_t& lines);
// For a part of a document: the line that begins at offset (0, or just after
// a line end) is line, and the places from offset on are counted from there.
void start_lines_at(int64_t offset, uint64_t line);
// For a document checked in parts, at its end: the line that begins at offset
// (just after a line end) is line, and a place after it may be counted from
// there. Offsets come in rising order.
void add_line_start(int64_t offset, uint64_t line);
// A new document: nothing counted, nothing located ahead.
void reset_problem_places();
