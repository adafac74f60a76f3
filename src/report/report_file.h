// The problem report file beside the document, the printer, and the blocks and
// summaries written to them. In batch runs the report goes to standard output.
#pragma once
#include <cstdint>
#include "check/document_reader.h"

enum ReportDestination { REPORT_FILE = 0, REPORT_PRINTER = 1 };

constexpr int CONTEXT_WORDS_MAX = 40;

struct ContextWords {
    Token words[CONTEXT_WORDS_MAX];
    uint16_t count;
    uint16_t read_position;
};

extern ContextWords context_words;

// Choose the report file name for the document just opened; creates nothing.
void prepare_report_name();
const char* report_file_name();
void reset_printer_header();
// Returns true on success; shows "Error opening" itself on failure.
bool open_report_file();
bool write_report(const char* text);
void close_report_file();
bool print_report(const char* text);
// End the print job of this document check, if one was begun, and flush the
// batch output; shows the alert itself when either fails.
void finish_printing();
void read_context();
// Returns true on success; shows the alert itself on failure.
bool write_problem_block(ReportDestination destination, const char* problem,
                         const char* description, const char* suggestion);
// The line format: FILE:LINE:COLUMN: DESCRIPTION: SUGGESTION [PROBLEM].
void write_problem_line(const char* problem, const char* description, const char* suggestion);
// Write out what batch runs hold for standard output. Returns false when
// standard output failed now or earlier in the run.
bool flush_report_output();
// Whether a write to standard output has failed in this run (for the exit status).
bool report_output_failed();
// Standard output as at the start of a run: empty buffer, no failure (tests).
void reset_report_output();
