// The summary screen at the end of every document, with Save and Print; in batch
// runs the summary goes out as a saved one would, without keys.
#include "check/summary_screen.h"

#include <cstring>

#include "check/check_driver.h"
#include "check/statistics.h"
#include "report/report_file.h"
#include "shell/run_mode.h"
#include "ui/console.h"
#include "ui/key_bar.h"
#include "ui/message_box.h"
#include "ui/windows.h"

namespace {

constexpr char SCREEN_BULLET = 4;  // a small diamond in the PC character set
constexpr int RESULT_DONE = 0;
constexpr int RESULT_SAVE = 1;
constexpr int RESULT_PRINT = 2;

// Writes at the cursor of the text window. Only the line separator moves the
// cursor: a document name is shown as glyphs, its UTF-8 characters included.
bool write_to_screen(const char* text) {
    if (std::strcmp(text, "\r\n") == 0)
        console_write(text);
    else
        console_write_text(text);
    return true;
}

// A failed write is told as a failed problem block is, so that no lost summary
// passes for a saved one. In batch runs the output's own check reports it.
void save_summary() {
    // open_report_file tells the user itself when it fails.
    if (!open_report_file()) return;
    bool saved = write_summary(write_report, "\n", '*');
    close_report_file();
    if (!saved && run_mode != RUN_BATCH) {
        message_box("Cancel", "Error saving problem report.", "    Possible problems:",
                    "      * Disk is full.", "      * File is write-protected.");
    }
}

void print_summary() {
    if (!write_summary(print_report, "\n", '*')) {
        message_box("Cancel", "Error printing problem report.", "Check that printer is online.",
                    "", "");
    }
}

}  // namespace

void show_summary() {
    if (counters.words > 0 && counters.sentences == 0) counters.sentences = 1;
    if (run_mode == RUN_BATCH) {
        save_summary();
        return;
    }
    if (run_mode == RUN_LINES) return;

    select_window(WIN_TEXT);
    set_colors(summary_colors.fg, summary_colors.bg);
    console_clear();
    console_goto(1, 1);
    write_summary(write_to_screen, "\r\n", SCREEN_BULLET);
    for (;;) {
        clear_key_bar();
        add_key("Save", SCAN_F2, true, RESULT_SAVE);
        add_key("Print", SCAN_F3, true, RESULT_PRINT);
        add_key("Done", CHAR_ESC, false, RESULT_DONE);
        int result = run_key_bar();
        if (result == RESULT_DONE) return;
        if (result == RESULT_SAVE) save_summary();
        if (result == RESULT_PRINT) print_summary();
    }
}
