// The steps of a check that a document checked in parts takes apart: for the
// check layer's own files only.
#pragma once
#include <cstdint>

// "Error opening" and the document's name, and the check marked as failed so.
void tell_open_failure(const char* name);
// The words of the open document, from where the reader stands to the end or
// to the first word that starts at part_end; true when the check was stopped
// (the user answered Quit, or a report could not be written).
bool check_words(int64_t length, int64_t part_end);
// What follows the words: the bar at its end, the balance, the summary and the
// clean-up. read_failed: the document's bytes were cut short.
void finish_check(int64_t length, bool stop, bool read_failed);
