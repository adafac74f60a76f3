// The output record of the language server, and the check of one editor's text.
#include "lsp/document_check.h"

#include <cstdio>

#include "check/check_driver.h"
#include "lsp/text_positions.h"
#include "text/problem_words.h"
#include "ui/output.h"

namespace {

// The check under way: the output's functions have no other way to reach it.
TextCheck* current_check = nullptr;

bool collect_problem(const ProblemReport& problem, bool& rule_switch)
{
    TextCheck& check = *current_check;
    if (check.newer_input != nullptr && check.newer_input()) {
        check.stopped = true;
        return false;
    }
    if (check.ignored->rules[problem.rule]) {
        // As Ignore on the screen: the rule is off for the rest of the document.
        rule_switch = false;
        return true;
    }
    check.found.push_back(FoundProblem{problem.rule, problem.severity,
                                       problem_byte_range(*check.text), problem.description,
                                       problem.suggestion});
    return true;
}

// Messages of the check go to standard error, which clients keep as the server's log.
void log_message(const char* caption, const char* const lines[4])
{
    std::fprintf(stderr, "tavrel: %s:", caption);
    for (int i = 0; i < 4; ++i)
        if (lines[i] != nullptr && lines[i][0] != '\0')
            std::fprintf(stderr, " %s", lines[i]);
    std::fputc('\n', stderr);
}

void no_summary() {}

void no_highlight() {}

}  // namespace

const Output OUTPUT_LANGUAGE_SERVER{collect_problem, log_message, no_summary, no_highlight, false};

void check_text(TextCheck& check)
{
    check.found.clear();
    check.stopped = false;
    const Output* saved = run_output;
    run_output = &OUTPUT_LANGUAGE_SERVER;
    current_check = &check;
    // The markup kind is the reader's to use once markup is read: plain text now.
    (void)check.markup;
    check_memory_document(check.name, reinterpret_cast<const unsigned char*>(check.text->data()),
                          static_cast<int64_t>(check.text->size()));
    current_check = nullptr;
    run_output = saved;
}

ByteRange problem_byte_range(const std::string& text)
{
    if (problem_words.count == 0)
        return ByteRange{0, line_content_end(text, 0)};
    return ByteRange{problem_words.words[0].start,
                     problem_words.words[problem_words.count - 1].end};
}
