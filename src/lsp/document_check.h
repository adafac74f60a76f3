// The check of one open document for the language server: the server's own
// output record collects every problem the batch run would show, with its
// byte range, and gives way (answers as Quit does) when newer input waits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/rule_ids.h"
#include "markup/markup_map.h"
#include "ui/output.h"

// The bytes from start up to, not including, end.
struct ProblemSpan {
    int64_t start;
    int64_t end;
};

struct FoundProblem {
    RuleId rule;
    uint16_t severity;
    ProblemSpan range;
    std::string description;
    std::string suggestion;
};

// The rules the user chose to ignore in a document; kept while it is open.
struct IgnoredRules {
    bool rules[RULE_COUNT];
};

// What one check is given and what it finds.
struct TextCheck {
    const char* name;         // the document's path (or its URI) for messages and the summary
    const std::string* text;  // the editor's text
    MarkupKind markup;
    const IgnoredRules* ignored;
    bool (*newer_input)();  // asked at every problem: true stops the check
    std::vector<FoundProblem> found;
    bool stopped;  // newer input stopped it: what was found is incomplete
};

// The server's output: problems collected for the check under way, messages to
// standard error (which clients keep as the server's log), nothing drawn.
extern const Output OUTPUT_LANGUAGE_SERVER;

// Check the text as the batch run would with the settings in force. The summary's
// figures are left in the counters and the statistics for document_summary.
void check_text(TextCheck& check);

// The bytes of the current problem: from its first word to the end of its last,
// or the place its rule gave it; a problem without a place has the document's
// first line.
ProblemSpan problem_byte_range(const std::string& text);
