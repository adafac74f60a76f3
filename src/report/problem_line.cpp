// The one-line problems of -l:
// FILE:LINE:COLUMN: LEVEL: DESCRIPTION: SUGGESTION [PROBLEM] (RULE).
#include <cstring>

#include "report/problem_place.h"
#include "report/report_file.h"
#include "report/report_internal.h"
#include "text/problem_words.h"

namespace {

// The decimal digits of n into out (room for 20); returns how many.
size_t format_decimal(uint64_t n, char* out)
{
    char digits[20];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    for (size_t i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    return count;
}

}  // namespace

void write_problem_line(const ProblemReport& problem)
{
    LinePart parts[14];
    int count = 0;
    auto add = [&](const char* text, size_t length) { parts[count++] = LinePart{text, length}; };
    const char* name = document_name();
    add(name, strlen(name));
    char place_text[64];
    ProblemPlace place = locate_current_problem(false);
    if (place.known) {
        size_t length = 0;
        place_text[length++] = ':';
        length += format_decimal(place.start.line, place_text + length);
        place_text[length++] = ':';
        length += format_decimal(static_cast<uint64_t>(place.start.column), place_text + length);
        add(place_text, length);
    }
    const char* level = level_name(level_of_severity(problem.severity));
    add(": ", 2);
    add(level, strlen(level));
    add(": ", 2);
    add(problem.description, strlen(problem.description));
    add(": ", 2);
    add(problem.suggestion, strlen(problem.suggestion));
    if (problem_words.count > 0) {
        add(" [", 2);
        add(problem.text, problem_text_length(problem.text));
        add("]", 1);
    }
    const char* rule = rule_name(problem.rule);
    add(" (", 2);
    add(rule, strlen(rule));
    add(")\n", 2);
    if (!stdout_parts(parts, count))
        show_stdout_alert_once();
}

bool output_problem_line(const ProblemReport& problem, bool&)
{
    write_problem_line(problem);
    return true;
}

size_t problem_text_length(const char* problem)
{
    size_t length = strlen(problem);
    if (length > 0 && problem[length - 1] == ' ')
        --length;
    return length;
}
