// The outputs of the program; start-up points `run_output` at one of them.
#pragma once
#include "ui/output.h"

extern const Output OUTPUT_SCREEN;  // the full screen: dialogs, keys, the summary screen
extern const Output OUTPUT_REPORT;  // -b: the report text of every document on standard output
extern const Output OUTPUT_LINES;   // -l: FILE:LINE:COLUMN: lines for editors and CI
extern const Output OUTPUT_JSON;    // JSON Lines: an object per problem, one per summary
extern const Output OUTPUT_GITHUB;  // GitHub Actions workflow commands
extern const Output OUTPUT_SARIF;   // one SARIF 2.1.0 log for the whole run

// The batch output that --format=NAME names ("lines", "report", "json",
// "github", "sarif"), or null for a name no format has.
const Output* output_of_format(const char* name);
