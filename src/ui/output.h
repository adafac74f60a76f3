// Where what a check finds goes: the screen, the report text of -b on standard
// output, or the one-line problems of -l. Each is one constant record of what
// happens on a problem, a message and the summary, and whether the screen is
// drawn; start-up chooses one for the whole run. A new kind of output is one
// more record, and nothing else asks which output it is.
#pragma once
#include <cstdint>

#include "base/rule_ids.h"

// A problem to tell: its words, what is wrong and what to do, its severity and
// the rule that found it.
struct ProblemReport {
    RuleId rule;
    uint16_t severity;
    const char* text;
    const char* description;
    const char* suggestion;
};

struct Output {
    // Tell the user of a problem; false when the user answered Quit. The user
    // may switch the rule off for the rest of the document (rule_switch false).
    bool (*problem)(const ProblemReport& problem, bool& rule_switch) = nullptr;
    // A message with its caption (what closes it) and four lines, any of them empty.
    void (*message)(const char* caption, const char* const lines[4]) = nullptr;
    // The summary at the end of a document.
    void (*summary)() = nullptr;
    // The current problem's words were found, whether or not the problem is
    // shown: the screen highlights them in the running text.
    void (*words_found)() = nullptr;
    // Whether anything is drawn: the windows, the running words, the bar, "Wait".
    bool draws = false;
    // Whether each problem is told with its line and column, those found after
    // the document's end included (they are counted before it closes).
    bool places = false;
    // What the output holds around the documents of the whole run, written by
    // the process that runs it, once at its start and once at its end: null
    // when there is nothing. Everything else belongs to one document and is
    // written while it is checked.
    void (*run_begin)() = nullptr;
    void (*run_end)() = nullptr;
    // When documents are checked by worker processes, each document's output is
    // a part, and the top process writes part_separator between two parts that
    // hold anything. part_begin tells the output, before a part, whether an
    // earlier part of this process's writing held anything; part_wrote whether
    // one has since. Null when the parts need nothing of each other.
    const char* part_separator = nullptr;
    void (*part_begin)(bool after_output) = nullptr;
    bool (*part_wrote)() = nullptr;
};

// The output of this run: the screen's until start-up chooses another. The
// records, and this pointer with them, are made in check/outputs.cpp, the
// lowest place from which all of their parts may be named.
extern const Output* run_output;

// The run's output before the first document and after the last.
void begin_run_output();
void end_run_output();
