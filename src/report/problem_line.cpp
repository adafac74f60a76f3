// The one-line problems of -l:
// FILE:LINE:COLUMN: LEVEL: DESCRIPTION: SUGGESTION [PROBLEM] (RULE).
// Each line is written in one pass straight into the batch buffer; only on a
// terminal, or for a line longer than the buffer, does it go through a scratch
// line that is escaped on its way out.
#include <cstring>
#include <string>

#include "base/rule_ids.h"
#include "report/problem_place.h"
#include "report/report_file.h"
#include "report/report_internal.h"
#include "text/problem_words.h"

namespace {

constexpr size_t DECIMAL_MAX = 20;  // the digits of the largest 64-bit number
constexpr int LEVEL_COUNT = LEVEL_ERROR + 1;

// The fields of one line, each with its length.
struct LineFields {
    LinePart name;
    bool placed;  // the line and column are known
    uint64_t line;
    uint64_t column;
    LinePart level;
    LinePart description;
    LinePart suggestion;
    bool with_words;
    LinePart words;
    LinePart rule;
};

// The names of the rules and levels with their lengths, measured once.
struct NameLengths {
    size_t rules[RULE_COUNT];
    size_t levels[LEVEL_COUNT];
};

NameLengths measured_names()
{
    NameLengths lengths{};
    for (int r = 0; r < RULE_COUNT; ++r)
        lengths.rules[r] = strlen(rule_name(static_cast<RuleId>(r)));
    for (int l = 0; l < LEVEL_COUNT; ++l)
        lengths.levels[l] = strlen(level_name(static_cast<Level>(l)));
    return lengths;
}

const NameLengths& name_lengths()
{
    static const NameLengths lengths = measured_names();
    return lengths;
}

LinePart rule_part(RuleId rule)
{
    const char* name = rule_name(rule);
    return LinePart{name, rule < RULE_COUNT ? name_lengths().rules[rule] : strlen(name)};
}

LinePart level_part(uint16_t severity)
{
    Level level = level_of_severity(severity);
    return LinePart{level_name(level), name_lengths().levels[level]};
}

char* put(char* out, const LinePart& part)
{
    memcpy(out, part.text, part.length);
    return out + part.length;
}

// Two characters known at compile time.
char* put2(char* out, const char (&pair)[3])
{
    out[0] = pair[0];
    out[1] = pair[1];
    return out + 2;
}

// The decimal digits of n at out; just after the last.
char* put_decimal(char* out, uint64_t n)
{
    size_t count = 1;
    for (uint64_t rest = n / 10; rest != 0; rest /= 10)
        ++count;
    char* at = out + count;
    do {
        *--at = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return out + count;
}

// The most bytes the line can take.
size_t line_bound(const LineFields& f)
{
    constexpr size_t FIXED = 2 * (1 + DECIMAL_MAX) + 2 + 2 + 2 + 3 + 2 + 2;
    return FIXED + f.name.length + f.level.length + f.description.length + f.suggestion.length +
           f.words.length + f.rule.length;
}

// The line at out (of room for line_bound); just after its end.
char* put_problem_line(char* out, const LineFields& f)
{
    out = put(out, f.name);
    if (f.placed) {
        *out++ = ':';
        out = put_decimal(out, f.line);
        *out++ = ':';
        out = put_decimal(out, f.column);
    }
    out = put(put2(out, ": "), f.level);
    out = put(put2(out, ": "), f.description);
    out = put(put2(out, ": "), f.suggestion);
    if (f.with_words) {
        out = put(put2(out, " ["), f.words);
        *out++ = ']';
    }
    out = put(put2(out, " ("), f.rule);
    return put2(out, ")\n");
}

// A line for a terminal or longer than the buffer: made here, then escaped on
// its way into the buffer. Kept from line to line, so that it grows only for
// a line longer than any before.
std::string scratch_line;

bool write_line_through_scratch(const LineFields& f, size_t bound)
{
    if (scratch_line.size() < bound)
        scratch_line.resize(bound);
    char* end = put_problem_line(scratch_line.data(), f);
    return stdout_bytes(scratch_line.data(), static_cast<size_t>(end - scratch_line.data()));
}

}  // namespace

void write_problem_line(const ProblemReport& problem)
{
    LineFields f{};
    const char* name = document_name();
    f.name = LinePart{name, strlen(name)};
    ProblemPlace place = locate_current_problem(false);
    f.placed = place.known;
    f.line = place.start.line;
    f.column = static_cast<uint64_t>(place.start.column);
    f.level = level_part(problem.severity);
    f.description = LinePart{problem.description, strlen(problem.description)};
    f.suggestion = LinePart{problem.suggestion, strlen(problem.suggestion)};
    f.with_words = problem_words.count > 0;
    if (f.with_words)
        f.words = LinePart{problem.text, problem_text_length(problem.text)};
    f.rule = rule_part(problem.rule);
    size_t bound = line_bound(f);
    if (char* room = stdout_room(bound))
        stdout_taken(put_problem_line(room, f));
    else if (!write_line_through_scratch(f, bound))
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
