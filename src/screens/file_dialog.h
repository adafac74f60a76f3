// The file selection dialog of "Check Doc": the subdirectories and matching files of one
// directory in pages of 5 columns by 13 rows, a highlight moved with the cursor keys.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>

#include "config/settings.h"

constexpr int DIALOG_ENTRY_MAX = 128;
constexpr int DIALOG_PAGE_SIZE = 65;
constexpr int DIALOG_COLUMNS = 5;
constexpr int DIALOG_CELL_WIDTH = 16;
constexpr int DIALOG_ENTRY_SIZE = NAME_MAX + 2;  // a name, "/" for a directory, NUL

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

struct FileEntry {
    char name[DIALOG_ENTRY_SIZE];  // directories end with "/"; the parent is "../"
};

// The dialog's state: the path lives for the whole run, the list and page for one use.
struct FileDialog {
    char path[PATH_CAPACITY];  // an absolute directory, "/", a file-name pattern
    ColorPair colors;
    FileEntry entries[DIALOG_ENTRY_MAX];
    int16_t entry_count;
    int page_start;  // index of the first entry shown, a multiple of DIALOG_PAGE_SIZE
    int current;     // the highlighted entry
    int page_end;    // the last entry shown
};

extern FileDialog file_dialog;

// Start-up: the dialog colours, and the path "current directory/filename_pattern()".
void init_file_dialog();
// Run the dialog. True when a file was chosen; its path is then in out.
bool select_file(char* out, std::size_t size);
// Fill the entry list from a directory and pattern; true when the list is empty.
bool build_file_list(const char* path);
// DOS wildcard match of a file name, letters compared without regard to case: "*" any run
// of characters, "?" one character, or none before a dot of the pattern (where the name has
// its dot) and at the end of the name; "*.*" also lists names without a dot.
bool match_dos_pattern(const char* pattern, const char* name);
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
