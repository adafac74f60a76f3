// The problem report file beside the document, the printer, and the blocks and
// summaries written to them, and the report text of -b on standard output.
#pragma once
#include "config/settings.h"
#include "text/document_reader.h"
#include "ui/output.h"
#include <cstddef>
#include <cstdint>

enum ReportDestination { REPORT_FILE = 0, REPORT_PRINTER = 1, REPORT_STDOUT = 2 };

constexpr int CONTEXT_WORDS_MAX = 40;
constexpr int SUFFIX_ROOM = 32;  // ".T" and the digits of any 64-bit number

// The words re-read around the reading position for a block's context.
struct ContextWords {
    Token words[CONTEXT_WORDS_MAX];
    uint16_t count;
    uint16_t read_position;
};

extern ContextWords context_words;

// Which file an fd is: device and inode, and the inode's birth time where the
// file system keeps one, since a name removed and made again often gets the
// same inode number at once.
struct FileIdentity {
    uint64_t device;
    uint64_t inode;
    bool has_birth;
    int64_t birth_seconds;
    uint32_t birth_nanoseconds;
};

// The report of the document under check.
struct ReportState {
    char name[PATH_CAPACITY + SUFFIX_ROOM];
    size_t suffix_at;           // where ".Tnn" stands: the extension of the name's last part
    uint64_t number;            // nn of the chosen name, 0 before one is chosen
    int fd;                     // the open report file, -1 when none
    bool open;                  // open for writing
    bool created;               // this check has created its report file
    FileIdentity created_file;  // the file made last, checked on every reopen
    bool file_header_pending;
    bool printer_header_pending;
    bool stdout_header_pending;  // the header is due before this check's first text on stdout
};

extern ReportState report_state;

// Standard output of batch runs. On a terminal, control characters (C0, DEL and
// C1) are shown as '?' (as ls -q does) so no name or phrase can drive the terminal.
struct BatchOutput {
    char data[65536];
    size_t fill;
    bool failed;       // a write failed; later output is dropped
    bool alert_shown;  // the failure has been reported once
    int tty;           // -1 not yet asked, else whether standard output is a terminal
};

extern BatchOutput batch_output;

// Where the last line and column of a problem were computed; counting starts here.
struct LineCheckpoint {
    int64_t offset;
    uint64_t line;
    int64_t line_start;
};

extern LineCheckpoint line_checkpoint;

// Begin the report file name for the document just opened; creates nothing. The
// first free number is looked for when the name is first needed.
void prepare_report_name();
// The report file's name: the first free one when first asked for (it moves on
// if the name is taken meanwhile).
const char* report_file_name();
// Start of a check: the printer header is due before the next printed text.
void reset_printer_header();
// Start of a check: everything the report keeps of one document made new, the
// report name chosen for the document just opened.
void reset_document_report();
// Returns true on success; shows "Error opening" itself on failure. Creates the
// file at the first open of a check, appends later, and creates it again with
// its header when it has gone from its name.
bool open_report_file();
// The text to the open report, after the header when it is due. False on failure.
bool write_report(const char* text);
// The text to standard output, after the header when it is due. False on failure.
bool write_report_stdout(const char* text);
void close_report_file();
// The text to the printer, after the header when it is due. False on failure.
bool print_report(const char* text);
// End the print job of this document check, if one was begun, and flush the
// batch output; shows the alert itself when either fails.
void finish_printing();
// Fill context_words from about 160 bytes before the reading position; the
// reading position is kept.
void read_context();
// Returns true on success; shows the alert itself on failure.
bool write_problem_block(ReportDestination destination, const char* problem,
                         const char* description, const char* suggestion);
// The line format: FILE:LINE:COLUMN: LEVEL: DESCRIPTION: SUGGESTION [PROBLEM] (RULE).
void write_problem_line(const ProblemReport& problem);
// The problems of the outputs that draw nothing: the block on standard output
// (-b), the line (-l). Both go on (true) and leave the rule switched on.
bool output_problem_block(const char* problem, const char* description, const char* suggestion,
                          bool& rule_switch);
bool output_problem_line(const ProblemReport& problem, bool& rule_switch);
// Write out what is held for standard output. Returns false when
// standard output failed now or earlier in the run.
bool flush_report_output();
// Whether a write to standard output has failed in this run (for the exit status).
bool report_output_failed();
// Ask now whether standard output is a terminal, so that a process forked
// later writes its text for that terminal wherever its own output goes.
void settle_stdout_kind();
// Where the batch buffer goes when it is written out: to sink in place of
// standard output (a worker process keeps its output), or nullptr for standard
// output itself. The sink takes all the bytes or returns false with errno set.
using StdoutSink = bool (*)(const char* bytes, size_t length);
void set_stdout_sink(StdoutSink sink);
// Where the text that leads a document's output (the report's header) goes in
// a worker process: apart from the rest, so that the process that joins the
// workers' output writes it only when nothing of the document came before
// (a document checked in parts). nullptr: with the rest.
void set_stdout_lead_sink(StdoutSink sink);
// Text that leads a document's output on standard output, as set_stdout_lead_sink says.
bool stdout_lead(const char* text);
// Bytes already made for standard output (a worker process's), through the
// batch buffer as they are; alerts once and returns false on a failure.
bool stdout_pass_on(const char* bytes, size_t length);
// Length bytes of the file fd from offset on, already made for standard output
// (a worker's spilled output), after what the buffer holds: sent by the
// kernel where it can, else read and written. Alerts once and returns false
// on a failure, as stdout_pass_on does.
bool stdout_pass_on_file(int fd, int64_t offset, int64_t length);
// Standard output as at the start of a run: empty buffer, no failure (tests).
void reset_report_output();
