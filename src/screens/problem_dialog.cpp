// The dialog in which the user meets a problem: the problem in the problem window,
// a key-bar menu, and the answers Continue, Save, Print, Ignore and Quit. The screen
// output's problem; the others write the problem out and never read a key.
#include "screens/problem_dialog.h"

#include "config/settings.h"
#include "report/report_file.h"
#include "text/document_reader.h"
#include "ui/console.h"
#include "ui/key_bar.h"
#include "ui/windows.h"

namespace {

enum ProblemAnswer {
    ANSWER_CONTINUE = 0,
    ANSWER_QUIT = 1,
    ANSWER_IGNORE = 2,
    ANSWER_SAVE = 3,
    ANSWER_PRINT = 4,
};

void select_problem_window()
{
    select_window(WIN_PROBLEM);
    ColorPair colors = problem_colors();
    set_colors(colors.fg, colors.bg);
}

// Four one-row texts fill the window; a longer one wraps and scrolls the first out.
void draw_problem(const char* problem, const char* description, const char* suggestion)
{
    select_problem_window();
    console_clear();
    // The texts come from the document, its name and the phrase file: shown as glyphs.
    console_write("The following problem was encountered in ");
    console_write_text(document_name());
    console_write(":\r\n  Problem: ");
    console_write_text(problem);
    console_write("\r\n  Description: ");
    console_write_text(description);
    console_write("\r\n  Suggestion: ");
    console_write_text(suggestion);
}

int ask_answer()
{
    clear_key_bar();
    add_key("Continue", SCAN_F1, true, ANSWER_CONTINUE);
    add_key("Save", SCAN_F2, true, ANSWER_SAVE);
    add_key("Print", SCAN_F3, true, ANSWER_PRINT);
    add_key("Ignore", SCAN_F4, true, ANSWER_IGNORE);
    add_key("Quit", CHAR_ESC, false, ANSWER_QUIT);
    return run_key_bar();
}

}  // namespace

bool show_problem_dialog(const char* problem, const char* description, const char* suggestion,
                         bool& rule_switch)
{
    draw_problem(problem, description, suggestion);
    int answer;
    for (;;) {
        answer = ask_answer();
        select_problem_window();
        if (answer == ANSWER_CONTINUE || answer == ANSWER_QUIT)
            break;
        if (answer == ANSWER_IGNORE)
            rule_switch = false;
        else if (answer == ANSWER_SAVE)
            (void)write_problem_block(REPORT_FILE, problem, description, suggestion);
        else if (answer == ANSWER_PRINT)
            (void)write_problem_block(REPORT_PRINTER, problem, description, suggestion);
    }
    console_clear();
    clear_key_bar();
    return answer != ANSWER_QUIT;
}
