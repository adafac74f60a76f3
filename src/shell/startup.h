// The program's start-up, command line and shutdown.
#pragma once
#include "ui/output.h"

// Set program_dir from the running executable (argv0 when the system cannot tell).
void set_program_dir(const char* argv0);
// The whole run; returns the process exit status.
int run_program(int argc, char** argv);

// What the whole command line asks for, found before anything starts.
struct CommandLineScan {
    bool help;             // --help
    bool version;          // --version
    bool lsp;              // --lsp
    const Output* output;  // -l the lines, else -b the report, else the screen
    int documents;         // how many arguments name documents
};

// Walk the command line by the same rules as take_arguments, without acting on it.
CommandLineScan scan_command_line(int argc, char** argv);

// How the documents of the command line went.
struct ArgumentsTaken {
    bool document_named;  // at least one argument was taken as a document
    int status;           // batch exit status: 0 clean, 1 a problem reported, 2 unreadable
};

// Take argv[1..] in order: -r and -t set their levels from the next argument,
// every document goes to check at once (check_document in the program).
ArgumentsTaken take_arguments(int argc, char** argv, void (*check)(const char* path));

// The text of --help.
const char* usage_text();
