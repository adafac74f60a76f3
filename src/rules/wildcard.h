// Whole-word matching in which "*" stands for any run of characters and "?" for
// one character, or none at the end of the text.
#pragma once

struct Token;

bool match_wildcard(const char* pattern, const char* text);
bool match_token(const char* pattern, const Token& token);
