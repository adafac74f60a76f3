// The summary screen at the end of every document, with Save and Print; the
// report output writes the summary as a saved one, without keys.
#include "screens/summary_screen.h"

#include <cstring>
#include <string_view>

#include "report/report_file.h"
#include "text/statistics.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/key_bar.h"
#include "ui/message_box.h"
#include "ui/output.h"
#include "ui/text_wrap.h"
#include "ui/windows.h"

ColorPair summary_colors = {7, 1};

namespace {

constexpr char SCREEN_BULLET = 4;  // a small diamond in the PC character set
constexpr int RESULT_DONE = 0;
constexpr int RESULT_SAVE = 1;
constexpr int RESULT_PRINT = 2;

// The summary on screen. Each bullet's lines are gathered and shown when the
// next bullet or the end comes: as written when every one fits the window (the
// layout of the report), else filled afresh at word boundaries, each later row
// indented by two blanks as the written ones are. A row that its text fills to
// the window's edge is followed straight by the next one.
struct ScreenSummary {
    char bullet[2048];  // the lines of the bullet under way, each ended by '\n'
    size_t length;
    bool in_bullet;    // a bullet is being gathered
    bool line_start;   // the next text begins a line
    bool row_written;  // text stands on the row that the cursor is on
};

ScreenSummary screen_summary;

int text_window_width()
{
    const ScreenWindow& w = screen_windows[WIN_TEXT];
    return w.right - w.left + 1;
}

// A document name is shown as glyphs, its UTF-8 characters included: nothing in
// it moves the cursor.
void show_text(const char* text, size_t length)
{
    console_write_text(std::string_view(text, length));
    if (length > 0)
        screen_summary.row_written = true;
}

// To the start of the next row, unless text that filled its row has taken the
// cursor there already.
void next_screen_row()
{
    if (!screen_summary.row_written || console_column() != 1)
        console_write("\r\n");
    screen_summary.row_written = false;
}

// The bytes of the line that text begins with, without its '\n'.
size_t line_length(const char* text, size_t length)
{
    const char* end = static_cast<const char*>(std::memchr(text, '\n', length));
    return end ? static_cast<size_t>(end - text) : length;
}

bool lines_fit(const char* text, size_t length)
{
    const size_t width = static_cast<size_t>(text_window_width());
    for (size_t at = 0; at < length;) {
        size_t line = line_length(text + at, length - at);
        if (glyph_count(text + at, line) > width)
            return false;
        at += line + 1;
    }
    return true;
}

void show_lines(const char* text, size_t length)
{
    for (size_t at = 0; at < length;) {
        size_t line = line_length(text + at, length - at);
        show_text(text + at, line);
        next_screen_row();
        at += line + 1;
    }
}

// The words of the text in rows of the window's width, each later row indented
// by two blanks. The text's own line ends and runs of blanks become one blank.
void fill_lines(char* text, size_t length)
{
    size_t words = 0;
    for (size_t at = 0; at < length; ++at) {
        bool blank = text[at] == ' ' || text[at] == '\n';
        if (!blank || (words > 0 && text[words - 1] != ' '))
            text[words++] = blank ? ' ' : text[at];
    }
    std::string_view rest(text, words);
    const int width = text_window_width();
    for (bool first = true; !rest.empty(); first = false) {
        WrappedLine line = wrap_first_line(rest, first ? width : width - 2);
        if (!first)
            show_text("  ", 2);
        show_text(rest.data(), line.length);
        next_screen_row();
        rest.remove_prefix(line.next);
    }
}

void show_bullet()
{
    ScreenSummary& s = screen_summary;
    if (!s.in_bullet)
        return;
    if (lines_fit(s.bullet, s.length))
        show_lines(s.bullet, s.length);
    else
        fill_lines(s.bullet, s.length);
    s.length = 0;
    s.in_bullet = false;
}

void gather(const char* text, size_t length)
{
    ScreenSummary& s = screen_summary;
    if (s.length + length > sizeof s.bullet) {
        show_bullet();  // never with the summary's own texts; shown early, not lost
        s.in_bullet = true;
    }
    if (length > sizeof s.bullet) {
        show_text(text, length);
        return;
    }
    std::memcpy(s.bullet + s.length, text, length);
    s.length += length;
}

// The screen's line writer: bullets are gathered, the lines before them shown.
bool write_to_screen(const char* text)
{
    ScreenSummary& s = screen_summary;
    if (std::strcmp(text, "\r\n") == 0) {
        if (s.in_bullet)
            gather("\n", 1);
        else
            next_screen_row();
        s.line_start = true;
        return true;
    }
    if (s.line_start && text[0] == SCREEN_BULLET) {
        show_bullet();
        s.in_bullet = true;
    }
    if (s.in_bullet)
        gather(text, std::strlen(text));
    else
        show_text(text, std::strlen(text));
    s.line_start = false;
    return true;
}

void show_screen_summary()
{
    screen_summary.length = 0;
    screen_summary.in_bullet = false;
    screen_summary.line_start = true;
    screen_summary.row_written = false;
    write_summary(write_to_screen, "\r\n", SCREEN_BULLET);
    show_bullet();
}

// A failed write is told as a failed problem block is, so that no lost summary
// passes for a saved one.
void save_summary()
{
    // open_report_file tells the user itself when it fails.
    if (!open_report_file())
        return;
    bool saved = write_summary(write_report, "\n", '*');
    close_report_file();
    if (!saved) {
        message_box("Cancel", "Error saving problem report.",
                    "    Possible problems:", "      * Disk is full.",
                    "      * File is write-protected.");
    }
}

void print_summary()
{
    if (!write_summary(print_report, "\n", '*')) {
        message_box("Cancel", "Error printing problem report.", "Check that printer is online.", "",
                    "");
    }
}

}  // namespace

void reset_summary_screen() { summary_colors = context_colors(); }

void show_summary() { run_output->summary(); }

// Standard output's own check reports a failed write, once for the run.
void output_summary() { (void)write_summary(write_report_stdout, "\n", '*'); }

void show_summary_screen()
{
    select_window(WIN_TEXT);
    set_colors(summary_colors.fg, summary_colors.bg);
    console_clear();
    console_goto(1, 1);
    show_screen_summary();
    for (;;) {
        clear_key_bar();
        add_key("Save", SCAN_F2, true, RESULT_SAVE);
        add_key("Print", SCAN_F3, true, RESULT_PRINT);
        add_key("Done", CHAR_ESC, false, RESULT_DONE);
        int result = run_key_bar();
        if (result == RESULT_DONE)
            return;
        if (result == RESULT_SAVE)
            save_summary();
        if (result == RESULT_PRINT)
            print_summary();
    }
}
