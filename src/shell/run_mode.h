// How this run talks to the user: the full screen, or batch output on standard
// output (a report, or one line per problem) with no screen and no keys.
#pragma once

enum RunMode {
    RUN_SCREEN = 0,  // interactive, on the terminal
    RUN_BATCH = 1,   // -b: the report text of every document on standard output
    RUN_LINES = 2,   // -l: FILE:LINE:COLUMN: lines for editors and CI
};

extern RunMode run_mode;
