// The title line at the top of the screen and the main menu on the key bar.
#include "shell/main_menu.h"

#include "check/check_driver.h"
#include "config/document_settings.h"
#include "config/settings.h"
#include "screens/file_dialog.h"
#include "screens/options_dialog.h"
#include "screens/pattern_editor.h"
#include "ui/console.h"
#include "ui/key_bar.h"
#include "ui/windows.h"

namespace {

enum MenuChoice {
    MENU_CHECK_DOC = 0,
    MENU_OPTIONS = 1,
    MENU_PATTERNS = 2,
    MENU_EXIT = 3,
};

constexpr int TITLE_FOREGROUND = 10;  // light green
constexpr int TITLE_BACKGROUND = 0;   // black

void add_menu_keys()
{
    clear_key_bar();
    add_key("Check Doc", SCAN_F1, true, MENU_CHECK_DOC);
    add_key("Options", SCAN_F2, true, MENU_OPTIONS);
    add_key("Patterns", SCAN_F3, true, MENU_PATTERNS);
    add_key("Exit", CHAR_ESC, false, MENU_EXIT);
}

// A cancelled or failed selection does nothing; the menu comes back.
void check_chosen_document()
{
    char path[PATH_CAPACITY];
    path[0] = '\0';
    if (select_file(path, sizeof path)) {
        // The screen says nothing about the project file.
        load_document_settings(path, nullptr);
        check_document(path);
    }
}

}  // namespace

void show_title()
{
    int window = current_window();
    ColorPair colors = get_colors();
    select_window(WIN_TITLE);
    set_colors(TITLE_FOREGROUND, TITLE_BACKGROUND);
    set_highlight(1);
    console_goto(1, 1);
    console_printf("%s %s", PROGRAM_TITLE, PROGRAM_VERSION);
    set_highlight(0);
    select_window(window);
    set_colors(colors.fg, colors.bg);
}

void run_main_menu()
{
    for (;;) {
        add_menu_keys();
        int choice = run_key_bar();
        clear_key_bar();
        switch (choice) {
        case MENU_CHECK_DOC: check_chosen_document(); break;
        case MENU_OPTIONS: options_dialog(); break;
        case MENU_PATTERNS: pattern_editor(); break;
        case MENU_EXIT: return;
        default: break;
        }
    }
}
