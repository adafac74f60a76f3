// Adding, changing and searching phrases in the table in memory.
#pragma once

// Each returns 0 and sets current to the entry concerned, or 1 after showing a message.
int add_phrase(const char* phrase, const char* description, const char* suggestion, int severity,
               int& current);
int change_phrase(const char* phrase, const char* description, const char* suggestion, int severity,
                  int& current);
// Returns 0 and sets current to the entry found, or 1 when none from start on matches.
int search_phrases(const char* text, int start, int& current);
