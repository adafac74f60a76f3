// The three outputs of the program; start-up points `run_output` at one of them.
#pragma once
#include "ui/output.h"

extern const Output OUTPUT_SCREEN;  // the full screen: dialogs, keys, the summary screen
extern const Output OUTPUT_REPORT;  // -b: the report text of every document on standard output
extern const Output OUTPUT_LINES;   // -l: FILE:LINE:COLUMN: lines for editors and CI
