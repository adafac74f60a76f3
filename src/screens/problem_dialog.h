// The dialog in which the user meets a problem: the screen output's problem.
#pragma once

// Returns false when the user answered Quit.
bool show_problem_dialog(const char* problem, const char* description, const char* suggestion,
                         bool& rule_switch);
