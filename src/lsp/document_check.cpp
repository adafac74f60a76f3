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

const Output OUTPUT_LANGUAGE_SERVER{.problem = collect_problem,
                                    .message = log_message,
                                    .summary = no_summary,
                                    .words_found = no_highlight,
                                    .places = true};

void check_text(TextCheck& check)
{
    check.found.clear();
    check.stopped = false;
    const Output* saved = run_output;
    run_output = &OUTPUT_LANGUAGE_SERVER;
    current_check = &check;
    check_document_text(check.name, reinterpret_cast<const unsigned char*>(check.text->data()),
                        static_cast<int64_t>(check.text->size()), check.markup);
    current_check = nullptr;
    run_output = saved;
}

ProblemSpan problem_byte_range(const std::string& text)
{
    ByteRange place = current_problem_range();
    if (place.offset < 0)
        return ProblemSpan{0, line_content_end(text, 0)};
    return ProblemSpan{place.offset, place.offset + place.length};
}
