// The program's start-up, command line and shutdown.
#pragma once
#include "ui/output.h"
#include <cstdint>

// Set program_dir from the running executable (argv0 when the system cannot tell).
void set_program_dir(const char* argv0);
// The whole run; returns the process exit status.
int run_program(int argc, char** argv);

// What the whole command line asks for, found before anything starts.
struct CommandLineScan {
    bool help;                // -h, --help
    bool version;             // --version
    bool lsp;                 // --lsp
    const Output* output;     // --format's, else -l the lines, else -b the report, else the screen
    int documents;            // how many arguments name documents (or lists of them)
    bool reads_stdin;         // a document is "-", standard input
    const char* stdin_name;   // --stdin-name, "-" without it
    const char* config_file;  // --config, or nullptr
    bool check_config;        // --check-config
    int mistakes;             // unknown options, missing values
    int jobs;                 // -j: worker processes for a batch run, 0 one per core
    bool null_names;          // --null: the lists of --files-from are NUL-separated
    const char* bad_jobs;     // the value of -j when it is no count, else nullptr
    int64_t part_bytes;       // --part-size: the least part of a document -j checks apart
    const char* bad_part_size;   // the value of --part-size when it is no size, else nullptr
    const char* bad_markup;      // the first --markup value that names no kind, or nullptr
    Level fail_level;            // --fail-level: the lowest level that fails a batch run
    const char* unknown_format;  // the first value of --format that names no format
    const char* unknown_level;   // the first value of --fail-level that names no level
};

// The most workers -j may ask for.
constexpr int MAX_JOBS = 1024;
// The least part of a document that -j checks on a worker of its own unless
// --part-size says otherwise: documents of twice this size are checked in parts.
constexpr int64_t DEFAULT_PART_BYTES = int64_t{1} << 20;

// Walk the command line by the same rules as take_arguments, without acting on it.
CommandLineScan scan_command_line(int argc, char** argv);

// How the documents of the command line went.
struct ArgumentsTaken {
    bool document_named;  // at least one argument was taken as a document
    int status;           // batch exit status: 0 clean, 1 a problem reported, 2 unreadable
};

// Take argv[1..] in order: -r and -t set their levels from the next argument,
// every document goes to check at once (check_document in the program), and
// so does every name of a --files-from list, at the list's place.
ArgumentsTaken take_arguments(int argc, char** argv, void (*check)(const char* path));

// The text of --help.
const char* usage_text();
