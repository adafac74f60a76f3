// The bracket and quotation tallies of a document: what the balance rules report
// at its end. Each byte is tallied once, the first time it is read.
#pragma once
#include <cstdint>

struct Tallies {
    int16_t paren_balance;
    int16_t brace_balance;
    int16_t bracket_balance;
    uint16_t quote_count;
};

// Add what the characters of text (up to its NUL, at most 39) open, close and quote.
void tally_text(Tallies& tallies, const char* text);
