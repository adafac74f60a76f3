// A word as the reader gives it, and the tests of a word that the rules and
// statistics share (the reader learns the same facts by the same code as it
// reads the characters).
#pragma once
#include <cstdint>

constexpr int TOKEN_TEXT_MAX = 39;  // characters
// The most bytes a word's text holds: in UTF-8 reading every character may
// take four. (A document read as code page 437 fills no more than 39.)
constexpr int TOKEN_TEXT_BYTES = 4 * TOKEN_TEXT_MAX;
// The most bytes a word can take in the document: every character four bytes
// (a letter) or a 3-byte punctuation mark that stands for one character.
constexpr int TOKEN_BYTES_MAX = 4 * TOKEN_TEXT_MAX;
// The bytes of a token's text and norm that every copy takes: all of them in
// a document read as code page 437, whose words are at most 39 bytes long.
constexpr int TOKEN_SHORT_BYTES = 48;

// The characters stand first, on sixteen-byte boundaries, so that the reader
// writes them in whole sixteen-byte stores and a copy reads them back the same
// way: a load that straddles a smaller, fresher store waits for it to reach memory.
// Text and norm are copied past their first TOKEN_SHORT_BYTES only when the
// last of those is no NUL.
struct alignas(16) Token {
    // Raw characters (UTF-8 punctuation as ASCII, letters of UTF-8 reading as
    // their bytes), at most 39 characters.
    char text[160];
    // Lower-case letters (case folded in full in UTF-8 reading) and inner
    // apostrophes, then zeros to byte 31 at least. A word's norm is at most 30
    // characters of at most four bytes each.
    char norm[128];
    int64_t start;      // offset of the word's first character
    int64_t position;   // where the read began, before separators and skipped tokens
    int64_t end;        // offset just after the word's last kept character
    bool sentence_end;  // is_sentence_end, as the reader learnt it with the characters
    // Every character a letter or an apostrophe, as the reader learnt it with
    // them: the text holds no mark. (False says nothing.)
    bool plain;
};

// Copy a token whole: its text and norm past their first TOKEN_SHORT_BYTES
// only where those do not end them.
inline void copy_token(Token& to, const Token& from)
{
    __builtin_memcpy(to.text, from.text, TOKEN_SHORT_BYTES);
    __builtin_memcpy(to.norm, from.norm, TOKEN_SHORT_BYTES);
    if ((from.text[TOKEN_SHORT_BYTES - 1] | from.norm[TOKEN_SHORT_BYTES - 1]) != 0) {
        __builtin_memcpy(to.text + TOKEN_SHORT_BYTES, from.text + TOKEN_SHORT_BYTES,
                         sizeof to.text - TOKEN_SHORT_BYTES);
        __builtin_memcpy(to.norm + TOKEN_SHORT_BYTES, from.norm + TOKEN_SHORT_BYTES,
                         sizeof to.norm - TOKEN_SHORT_BYTES);
    }
    to.start = from.start;
    to.position = from.position;
    to.end = from.end;
    to.sentence_end = from.sentence_end;
    to.plain = from.plain;
}

// Build norm from text: its letters lower-cased, and every apostrophe but a final one.
void normalize_token(Token& token);
// The length of the token's text (at most TOKEN_TEXT_MAX).
int token_text_length(const Token& token);

// The word tests, from a token's text and norm alone. is_word follows the
// strict-words setting as the reader copied it for the document.
bool is_word(const Token& token);
uint16_t count_syllables(const Token& token);
bool is_abbreviation(const Token& token);
bool is_sentence_end(const Token& token);
