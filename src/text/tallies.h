// The bracket and quotation tallies of a document: what the balance rules report
// at its end, and where. Each byte is tallied once, the first time it is read.
#pragma once
#include <cstdint>

// How many of the closing brackets that found none open keep their places:
// a document checked in parts needs the one that finds the brackets left open
// by the parts before it all closed.
constexpr int KEPT_EXTRA_CLOSES = 8;

// Where one kind of bracket stands, matched innermost first: the lowest
// bracket still open (the first one left open, when the document ends with
// some open) and the first closing bracket that found none open.
struct BracketPlaces {
    int64_t first_open = -1;                     // offset; -1 while none is open
    int64_t first_extra_close = -1;              // offset; -1 when there has been none
    int32_t open = 0;                            // brackets open now
    int64_t extra_closes = 0;                    // closing brackets that found none open
    int64_t kept_extra[KEPT_EXTRA_CLOSES] = {};  // the places of the first of them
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

// The tallies of a document read in two stretches, each tallied from a fresh
// start, into whole: it holds those of the first, and part those of the
// second. False, with whole unchanged, when a place they need is one the part
// did not keep (more of its closing brackets found none open than it keeps):
// then the part must be tallied again on top of whole.
bool join_tallies(Tallies& whole, const Tallies& part);

// Add what the characters of text (up to its NUL, at most 39) open, close and quote.
void tally_text(Tallies& tallies, const char* text);
// Note the place of one character of a tallied word: a bracket or a quotation
// mark at offset, of `bytes` bytes in the document.
void place_tallied_char(Tallies& tallies, char c, int64_t offset, int bytes);
// The places of the characters of text (up to its NUL), each one byte of the
// document from start on.
void place_tallied_text(Tallies& tallies, const char* text, int64_t start);
