// The bracket and quotation tallies of a document: what the balance rules report
// at its end, and where. Each byte is tallied once, the first time it is read.
#pragma once
#include <cstdint>

// Where one kind of bracket stands, matched innermost first: the lowest
// bracket still open (the first one left open, when the document ends with
// some open) and the first closing bracket that found none open.
struct BracketPlaces {
    int64_t first_open = -1;         // offset; -1 while none is open
    int64_t first_extra_close = -1;  // offset; -1 when there has been none
    int32_t open = 0;                // brackets open now
};

struct Tallies {
    int16_t paren_balance;
    int16_t brace_balance;
    int16_t bracket_balance;
    uint16_t quote_count;
    BracketPlaces paren;
    BracketPlaces brace;
    BracketPlaces bracket;
    int64_t last_quote = -1;       // offset of the last double quotation mark, -1 when none
    int8_t last_quote_length = 0;  // its bytes: 1, or 3 for a UTF-8 mark
};

// Add what the characters of text (up to its NUL, at most 39) open, close and quote.
void tally_text(Tallies& tallies, const char* text);
// Note the place of one character of a tallied word: a bracket or a quotation
// mark at offset, of `bytes` bytes in the document.
void place_tallied_char(Tallies& tallies, char c, int64_t offset, int bytes);
// The places of the characters of text (up to its NUL), each one byte of the
// document from start on.
void place_tallied_text(Tallies& tallies, const char* text, int64_t start);
