// The dialog in which the user meets a problem. In batch runs the problem goes
// to standard output instead, as a saved block or as one line.
#pragma once

// Returns false when the user answered Quit.
bool show_problem_dialog(const char* problem, const char* description, const char* suggestion,
                         bool& rule_switch);
