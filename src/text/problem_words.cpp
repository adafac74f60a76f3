// The words of the current problem, and the decision whether a problem is shown:
// the reporting level and the spelling preference.
#include "text/problem_words.h"

#include <cstring>
#include <strings.h>

#include "config/settings.h"
#include "text/check_counters.h"
#include "ui/output.h"

ProblemWords problem_words;
ProblemObserver problem_observer = nullptr;

namespace {

// Whether the description names the spelling that the settings prefer.
bool is_preferred_spelling(const char* description)
{
    // Most descriptions begin with neither name's letter: no comparisons for them.
    char first = static_cast<char>(description[0] | 0x20);
    if (first != 'b' && first != 'a')
        return false;
    if (strcasecmp(description, "British spelling") == 0)
        return spelling_preference() == 1;
    if (strcasecmp(description, "American spelling") == 0)
        return spelling_preference() == 0;
    return false;
}

}  // namespace

void add_problem_word(const Token& token)
{
    if (problem_words.count >= PROBLEM_WORDS_MAX)
        return;
    copy_token(problem_words.words[problem_words.count], token);
    ++problem_words.count;
}

void clear_problem_words()
{
    problem_words.count = 0;
    problem_words.place_length = 0;
}

void set_problem_place(int64_t offset, int64_t length)
{
    problem_words.place_offset = offset;
    problem_words.place_length = length;
}

ByteRange current_problem_range()
{
    const ProblemWords& p = problem_words;
    if (p.count > 0)
        return ByteRange{p.words[0].start, p.words[p.count - 1].end - p.words[0].start};
    if (p.place_length > 0)
        return ByteRange{p.place_offset, p.place_length};
    return ByteRange{-1, 0};
}

const char* problem_text()
{
    size_t length = 0;
    for (uint16_t i = 0; i < problem_words.count; ++i) {
        const char* text = problem_words.words[i].text;
        size_t n = strnlen(text, TOKEN_TEXT_BYTES);
        std::memcpy(problem_words.text + length, text, n);
        length += n;
        problem_words.text[length++] = ' ';
    }
    problem_words.text[length] = '\0';
    return problem_words.text;
}

void count_detected_problem() { ++counters.problems_detected; }

bool problem_below_level(uint16_t severity)
{
    return problem_observer == nullptr && severity < reporting_level();
}

bool report_hidden_problem(bool& rule_switch)
{
    rule_switch = true;
    run_output->words_found();
    return true;
}

bool report_problem(RuleId rule, const char* problem, const char* description,
                    const char* suggestion, uint16_t severity, bool& rule_switch)
{
    if (problem_observer != nullptr)
        problem_observer(rule, problem, description, suggestion, severity);
    // The words are highlighted in the running text whether or not the problem is shown.
    report_hidden_problem(rule_switch);
    if (severity < reporting_level())
        return true;
    if (is_preferred_spelling(description))
        return true;
    ++counters.problems_reported;
    ++counters.reported_at_level[level_of_severity(severity)];
    return run_output->problem(ProblemReport{rule, severity, problem, description, suggestion},
                               rule_switch);
}

bool report_problem_words(RuleId rule, const char* description, const char* suggestion,
                          uint16_t severity, bool& rule_switch)
{
    if (problem_below_level(severity))
        return report_hidden_problem(rule_switch);
    return report_problem(rule, problem_text(), description, suggestion, severity, rule_switch);
}
