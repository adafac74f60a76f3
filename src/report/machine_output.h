// The outputs that programs read: JSON Lines, GitHub Actions workflow commands
// and a SARIF log, each on standard output through the batch buffer. A problem
// goes on (true) and leaves its rule switched on.
#pragma once
#include <cstddef>
#include <string>

#include "ui/output.h"

// One JSON object per problem and one per document's summary, each on a line.
bool output_json_problem(const ProblemReport& problem, bool& rule_switch);
void output_json_summary();

// ::error / ::warning / ::notice file=...,line=...,col=...,title=RULE::MESSAGE
bool output_github_problem(const ProblemReport& problem, bool& rule_switch);
// The escapes of a workflow command's message (%, CR, LF) and, with
// `property`, of a property's value (also ':' and ',').
std::string github_escaped(const char* text, bool property);

// One SARIF 2.1.0 log for the whole run: its head (the tool and its rules)
// before the first document, a result per problem, its tail after the last.
void begin_sarif_run();
bool output_sarif_problem(const ProblemReport& problem, bool& rule_switch);
void end_sarif_run();
// A part of the log's results begins: after_output, when an earlier part of
// this process's writing held a result. Whether one has been written since.
void begin_sarif_part(bool after_output);
bool sarif_part_wrote();
// A path as the URI of a SARIF artifact: relative paths stay relative,
// absolute ones become file URIs; bytes outside the unreserved ones and '/'
// are percent-encoded.
std::string artifact_uri(const char* path);
