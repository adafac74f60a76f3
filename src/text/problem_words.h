// The words of the current problem, and report_problem: the one path by which
// every problem reaches the user.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/rule_ids.h"
#include "text/document_reader.h"

constexpr int PROBLEM_WORDS_MAX = 8;

// Room for eight words of the longest length, each with its blank, and the end.
constexpr std::size_t PROBLEM_TEXT_CAPACITY = PROBLEM_WORDS_MAX * (TOKEN_TEXT_BYTES + 1) + 1;

// The words of the current problem, in order, and the room in which
// problem_text joins them.
struct ProblemWords {
    Token words[PROBLEM_WORDS_MAX];
    uint16_t count;
    char text[PROBLEM_TEXT_CAPACITY];
    // The place of a problem without words of its own (too many "of"s, an
    // unbalanced mark): its bytes, a length of 0 when it has none.
    int64_t place_offset;
    int64_t place_length;
};

extern ProblemWords problem_words;

// Bytes of the document: where they begin and how many.
struct ByteRange {
    int64_t offset;
    int64_t length;
};

// Where the current problem stands: from its first word's first byte to its
// last word's end, or the place its rule gave it. A length of 0 (and an
// offset of -1) when the problem has no place.
ByteRange current_problem_range();
// The place of the coming problem, for a rule whose problem has no words.
void set_problem_place(int64_t offset, int64_t length);

// Append a copy of the token; does nothing once the list holds eight words.
void add_problem_word(const Token& token);
// No words and no place.
void clear_problem_words();
// Each word's text followed by one blank; the empty string for an empty list.
const char* problem_text();
// A problem found, shown or not: every rule and the phrase matcher count theirs here.
void count_detected_problem();
// Whether a problem of the severity is hidden by the reporting level, which
// the caller can tell before it builds any text for it. Never while an observer
// watches: the observer is handed every problem with its texts.
bool problem_below_level(uint16_t severity);
// What a hidden problem still does: its words are highlighted in the running
// text. True, as report_problem gives for a problem that is not shown.
bool report_hidden_problem(bool& rule_switch);
// Decide whether the problem is shown and show it; false when the user answered Quit.
bool report_problem(RuleId rule, const char* problem, const char* description,
                    const char* suggestion, uint16_t severity, bool& rule_switch);

// report_problem with the current problem's words as its text, joined only
// when the reporting level does not hide the problem.
bool report_problem_words(RuleId rule, const char* description, const char* suggestion,
                          uint16_t severity, bool& rule_switch);

// For tests: when set, report_problem hands it every problem it is given, before
// the decision whether the problem is shown. Null in the program.
using ProblemObserver = void (*)(RuleId rule, const char* problem, const char* description,
                                 const char* suggestion, uint16_t severity);
extern ProblemObserver problem_observer;
