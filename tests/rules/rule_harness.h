// Runs the built-in rules over a small document as the check driver does, and
// records every problem that reaches report_problem.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/rule_ids.h"

class TempDir;

struct SeenProblem {
    std::string problem;
    std::string description;
    std::string suggestion;
    uint16_t severity;
    RuleId rule;
};

// Every problem handed to report_problem since the last start_recording.
extern std::vector<SeenProblem> seen_problems;

// Settings back to their defaults, recording on, nothing seen yet.
void start_recording();
void stop_recording();
// The descriptions seen, in order, joined by " | ".
std::string seen_descriptions();

// Writes text as a document, resets the per-document state and the switches,
// and opens it.
void open_rules_document(const TempDir& dir, std::string_view text);
// Writes text as a document, opens it, resets the per-document state and gives
// every word to the word rules (counting "of"s first, as the driver does),
// stopping after a word whose rules returned false. Switches are set on first,
// then with_switches may change them. Returns what the last rules call returned.
bool run_word_rules(const TempDir& dir, std::string_view text, void (*with_switches)() = nullptr);
