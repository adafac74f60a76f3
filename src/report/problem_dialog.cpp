// The dialog in which the user meets a problem.
#include "report/problem_dialog.h"

bool show_problem_dialog(const char* problem, const char* description, const char* suggestion,
                         bool& rule_switch) {
    (void)problem; (void)description; (void)suggestion; (void)rule_switch;
    return true;
}
