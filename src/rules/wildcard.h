// Whole-word matching in which "*" stands for any run of characters and "?" for
// one character, or none at the end of the text.
#pragma once

struct Token;

// True when the whole text matches the whole pattern; letters compare exactly.
bool match_wildcard(const char* pattern, const char* text);
// match_wildcard against the token's normal form (lower-case letters and apostrophes).
bool match_token(const char* pattern, const Token& token);
