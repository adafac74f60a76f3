// The outputs, each made of functions that live with the code they call: the
// messages in the message box, the problems in the problem dialog and the
// report writers, the summaries in the summary screen and the report writers,
// the highlighting in the progress display.
#include "check/outputs.h"

#include <string_view>

#include "report/machine_output.h"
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

// The one-line formats have no summary.
void no_summary() {}

// Nothing is drawn.
void no_highlight() {}

}  // namespace

const Output OUTPUT_SCREEN{.problem = screen_problem,
                           .message = screen_message,
                           .summary = screen_summary,
                           .words_found = show_problem_words,
                           .draws = true};
const Output OUTPUT_REPORT{.problem = report_problem_block,
                           .message = message_to_stderr,
                           .summary = output_summary,
                           .words_found = no_highlight};
const Output OUTPUT_LINES{.problem = output_problem_line,
                          .message = message_to_stderr,
                          .summary = no_summary,
                          .words_found = no_highlight,
                          .places = true};
const Output OUTPUT_JSON{.problem = output_json_problem,
                         .message = message_to_stderr,
                         .summary = output_json_summary,
                         .words_found = no_highlight,
                         .places = true};
const Output OUTPUT_GITHUB{.problem = output_github_problem,
                           .message = message_to_stderr,
                           .summary = no_summary,
                           .words_found = no_highlight,
                           .places = true};
const Output OUTPUT_SARIF{.problem = output_sarif_problem,
                          .message = message_to_stderr,
                          .summary = no_summary,
                          .words_found = no_highlight,
                          .places = true,
                          .run_begin = begin_sarif_run,
                          .run_end = end_sarif_run,
                          .part_separator = ",",
                          .part_begin = begin_sarif_part,
                          .part_wrote = sarif_part_wrote};

const Output* run_output = &OUTPUT_SCREEN;

void begin_run_output()
{
    if (run_output->run_begin != nullptr)
        run_output->run_begin();
}

void end_run_output()
{
    if (run_output->run_end != nullptr)
        run_output->run_end();
}

const Output* output_of_format(const char* name)
{
    struct Format {
        const char* name;
        const Output* output;
    };
    static constexpr Format FORMATS[] = {
        {"lines", &OUTPUT_LINES},   {"report", &OUTPUT_REPORT}, {"json", &OUTPUT_JSON},
        {"github", &OUTPUT_GITHUB}, {"sarif", &OUTPUT_SARIF},
    };
    for (const Format& f : FORMATS)
        if (std::string_view(f.name) == name)
            return f.output;
    return nullptr;
}
