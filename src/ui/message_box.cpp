// The message box in the problem window, closed only with Esc; the "Wait"
// indicator at the right end of the title row. Outputs that draw nothing get
// one line on standard error instead of a box.
#include "ui/message_box.h"

#include <cstdio>
#include <string>

#include "base/control_text.h"
#include "config/settings.h"
#include "ui/console.h"
#include "ui/key_bar.h"
#include "ui/output.h"
#include "ui/windows.h"

namespace {

constexpr int WAIT_COLUMN = 76;

const char* text_or_empty(const char* text) { return text ? text : ""; }

// Whether the screen is there to draw on: an output that draws, set up.
bool screen_shown() { return run_output->draws && current_window() >= 0; }

}  // namespace

void message_to_stderr(const char*, const char* const lines[4])
{
    std::string out = "tavrel:";
    for (int i = 0; i < 4; ++i) {
        // Lines stand as they are: a phrase line's leading blank may be what is wrong with it.
        std::string_view line = text_or_empty(lines[i]);
        if (line.empty())
            continue;
        out.push_back(' ');
        append_escaped(out, line);  // no name or phrase may drive the terminal
    }
    out.push_back('\n');
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
}

namespace {

void wait_for_esc()
{
    for (;;) {
        bool extended = false;
        uint32_t code = read_key(extended);
        if (!extended && code == CHAR_ESC)
            return;
    }
}

// Draw "Wait" (shown) or blank its columns, keeping the caller's window and colours.
void draw_wait(bool shown)
{
    int window = current_window();
    ColorPair colours = get_colors();
    select_window(WIN_TITLE);
    set_colors(10, 0);
    console_goto(WAIT_COLUMN, 1);
    if (shown)
        console_write("Wait");
    else
        console_clear_to_eol();
    select_window(window);
    set_colors(colours.fg, colours.bg);
}

}  // namespace

void message_box(const char* caption, const char* line1, const char* line2, const char* line3,
                 const char* line4)
{
    const char* const lines[4] = {line1, line2, line3, line4};
    run_output->message(caption, lines);
}

void show_message_box(const char* caption, const char* const lines[4])
{
    // Before the screen is set up nobody could press Esc.
    if (current_window() < 0) {
        message_to_stderr(caption, lines);
        return;
    }
    int window = current_window();
    ColorPair colours = get_colors();
    ColorPair alert = alert_colors();
    select_window(WIN_PROBLEM);
    set_colors(alert.fg, alert.bg);
    console_clear();
    // Lines may hold file names: shown as glyphs, only the line ends move the cursor.
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            console_write("\r\n");
        console_write_text(text_or_empty(lines[i]));
    }
    set_highlight(1);
    console_goto(60, 4);
    console_write("Esc ");
    set_highlight(0);
    console_printf("%s", text_or_empty(caption));
    clear_wait();
    wait_for_esc();
    ColorPair problem = problem_colors();
    set_colors(problem.fg, problem.bg);
    console_clear();
    select_window(window);
    set_colors(colours.fg, colours.bg);
    show_wait();
}

void show_wait()
{
    if (!screen_shown())
        return;
    draw_wait(true);
    // Shown at once: the program is about to be busy.
    console_show();
}

void clear_wait()
{
    if (!screen_shown())
        return;
    draw_wait(false);
}
