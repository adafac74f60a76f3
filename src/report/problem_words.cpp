// The words of the current problem and the decision whether a problem is shown.
#include "report/problem_words.h"

ProblemWords problem_words;

void add_problem_word(const Token& token) { (void)token; }
void clear_problem_words() { problem_words.count = 0; problem_words.read_position = 0; }
const char* problem_text() { return ""; }
bool report_problem(const char* problem, const char* description, const char* suggestion,
                    uint16_t severity, bool& rule_switch) {
    (void)problem; (void)description; (void)suggestion; (void)severity; rule_switch = true;
    return true;
}
