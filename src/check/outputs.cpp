// The three outputs, each made of functions that live with the code they call:
// the messages in the message box, the problems in the problem dialog and the
// report file, the summaries in the summary screen, the highlighting in the
// progress display.
#include "check/outputs.h"

#include "report/report_file.h"
#include "screens/problem_dialog.h"
#include "screens/progress_display.h"
#include "screens/summary_screen.h"
#include "ui/message_box.h"

namespace {

// The running words reach the grid before a dialog draws over it, and are taken
// back from it afterwards.
bool screen_problem(const ProblemReport& problem, bool& rule_switch)
{
    draw_word_rows();
    bool go_on =
        show_problem_dialog(problem.text, problem.description, problem.suggestion, rule_switch);
    take_word_rows();
    return go_on;
}

void screen_message(const char* caption, const char* const lines[4])
{
    draw_word_rows();
    show_message_box(caption, lines);
    take_word_rows();
}

void screen_summary()
{
    draw_word_rows();
    show_summary_screen();
}

bool report_problem_block(const ProblemReport& problem, bool& rule_switch)
{
    return output_problem_block(problem.text, problem.description, problem.suggestion, rule_switch);
}

bool report_problem_line(const ProblemReport& problem, bool& rule_switch)
{
    return output_problem_line(problem.text, problem.description, problem.suggestion, rule_switch);
}

// The one-line format has no summary.
void no_summary() {}

// Nothing is drawn.
void no_highlight() {}

}  // namespace

const Output OUTPUT_SCREEN{screen_problem, screen_message, screen_summary, show_problem_words,
                           true};
const Output OUTPUT_REPORT{report_problem_block, message_to_stderr, output_summary, no_highlight,
                           false};
const Output OUTPUT_LINES{report_problem_line, message_to_stderr, no_summary, no_highlight, false};

const Output* run_output = &OUTPUT_SCREEN;
