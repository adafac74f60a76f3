// Checks a small document in-process as the check driver does (phrases, word
// rules, balance), recording every problem, the counters and the tallies.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "check/check_driver.h"

class TempDir;

struct CheckOutcome {
    std::vector<std::string> problems;  // "description [problem text]", in order
    CheckCounters counters;
    int paren_balance, brace_balance, bracket_balance, quote_count;
};

// Settings to their defaults with nothing shown; the built phrase file loaded once.
void prepare_checks();
// Write bytes as a document and check it, read as UTF-8 or as code page 437.
CheckOutcome check_text(const TempDir& dir, std::string_view bytes, bool utf8);
// The document with every UTF-8 punctuation mark replaced by its ASCII form.
std::string ascii_forms(std::string_view bytes);
// The document with every byte from 0x80 up replaced by a blank.
std::string blank_high_bytes(std::string_view bytes);
