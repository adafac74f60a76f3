// The file selection dialog of "Check Doc": the subdirectories and matching files of one
// directory in pages of 5 columns by 13 rows, a highlight moved with the cursor keys.
#pragma once
#include <cstddef>

#include "config/settings.h"
#include "screens/file_listing.h"

constexpr int DIALOG_PAGE_SIZE = 65;
constexpr int DIALOG_COLUMNS = 5;
constexpr int DIALOG_CELL_WIDTH = 16;

// What read_dialog_key hands back.
constexpr int DIALOG_OPEN = 0;
constexpr int DIALOG_EDIT_PATH = 1;
constexpr int DIALOG_CANCEL = 2;
constexpr int DIALOG_UP = 3;
constexpr int DIALOG_DOWN = 4;
constexpr int DIALOG_LEFT = 5;
constexpr int DIALOG_RIGHT = 6;
constexpr int DIALOG_PREVIOUS_PAGE = 7;
constexpr int DIALOG_NEXT_PAGE = 8;
constexpr int DIALOG_FIRST = 9;
constexpr int DIALOG_LAST = 10;

// The dialog's state: the path lives for the whole run, the list and page for one use.
struct FileDialog {
    char path[PATH_CAPACITY];  // an absolute directory, "/", a file-name pattern
    ColorPair colors;
    FileList list;
    int page_start;  // index of the first entry shown, a multiple of DIALOG_PAGE_SIZE
    int current;     // the highlighted entry
    int page_end;    // the last entry shown
};

extern FileDialog file_dialog;

// Start-up: the dialog colours, and the path "current directory/filename_pattern()".
void init_file_dialog();
// Run the dialog. True when a file was chosen; its path is then in out.
bool select_file(char* out, std::size_t size);
// Draw the page of entries that begins at page_start in the text window.
void draw_page(int page_start);
// Draw one entry in the current colours exchanged.
void highlight_entry(int page_start, int entry);
// Draw the old entry normally and highlight the new one.
void move_highlight(int page_start, int old_entry, int new_entry);
// The dialog's key legend on row 25.
void draw_dialog_keys();
// Read keys until one of the dialog's keys comes; returns its DIALOG_* action.
int read_dialog_key();
