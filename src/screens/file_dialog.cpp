// The file selection dialog: shows the entries of one directory (screens/file_listing.h
// makes them), pages through them, enters directories, edits the path, opens a file.
#include "screens/file_dialog.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/key_bar.h"
#include "ui/line_editor.h"
#include "ui/message_box.h"
#include "ui/windows.h"

FileDialog file_dialog;

namespace {

constexpr int NAME_CELLS = DIALOG_CELL_WIDTH - 1;  // one blank column between names
constexpr char32_t MARK_CUT = U'\u00BB';           // » where the middle of a name is left out
constexpr char32_t MARK_LEFT = U'\u00AB';          // « where the start of the path is left out
constexpr int PATH_CELLS = SCREEN_COLUMNS - 6;     // after "Path: "
constexpr std::size_t MESSAGE_PATH_MAX = 76;

// Scratch state kept out of the stack: a copy of the list while a new one is tried, the
// text being edited, the decoded glyphs of a path.
FileList saved_list;
char edit_buffer[PATH_CAPACITY];
char candidate[PATH_CAPACITY];
char32_t glyphs[PATH_CAPACITY];
char message_path[MESSAGE_PATH_MAX + 4];

struct Action {
    bool extended;
    int code;
    int action;
};

constexpr Action DIALOG_KEYS[] = {
    {false, CHAR_ENTER, DIALOG_OPEN},
    {true, SCAN_F1, DIALOG_OPEN},
    {true, SCAN_F2, DIALOG_EDIT_PATH},
    {false, CHAR_ESC, DIALOG_CANCEL},
    {true, SCAN_UP, DIALOG_UP},
    {true, SCAN_DOWN, DIALOG_DOWN},
    {true, SCAN_LEFT, DIALOG_LEFT},
    {true, SCAN_RIGHT, DIALOG_RIGHT},
    {true, SCAN_PAGE_UP, DIALOG_PREVIOUS_PAGE},
    {true, SCAN_PAGE_DOWN, DIALOG_NEXT_PAGE},
    {true, SCAN_HOME, DIALOG_FIRST},
    {true, SCAN_END, DIALOG_LAST},
};

// The glyphs an entry shows in its cell: the whole name, or its start, a marker and its
// end when it is too long. A directory keeps its "/".
int entry_glyphs(const char* name, char32_t* out)
{
    std::size_t len = std::strlen(name);
    bool directory = len > 0 && name[len - 1] == '/';
    std::size_t base_len = directory ? len - 1 : len;
    int count = 0;
    for (std::size_t at = 0; at < base_len;) {
        at += next_glyph(name + at, base_len - at, glyphs[count]);
        ++count;
    }
    int room = NAME_CELLS - (directory ? 1 : 0);
    int shown = count;
    if (count <= room) {
        std::copy(glyphs, glyphs + count, out);
    } else {
        int tail = (room - 1) / 2;
        int head = room - 1 - tail;
        std::copy(glyphs, glyphs + head, out);
        out[head] = MARK_CUT;
        std::copy(glyphs + count - tail, glyphs + count, out + head + 1);
        shown = room;
    }
    if (directory)
        out[shown++] = '/';
    return shown;
}

void draw_entry(int page_start, int entry)
{
    int offset = entry - page_start;
    int column = (offset % DIALOG_COLUMNS) * DIALOG_CELL_WIDTH + 1;
    int row = offset / DIALOG_COLUMNS + 2;
    char32_t cells[NAME_CELLS];
    int n = entry_glyphs(file_dialog.list.entries[entry].name, cells);
    console_goto(column, row);
    for (int i = 0; i < n; ++i)
        console_put_character(cells[i]);
}

void draw_path_row()
{
    const char* path = file_dialog.path;
    std::size_t len = std::strlen(path);
    int count = 0;
    for (std::size_t at = 0; at < len; ++count)
        at += next_glyph(path + at, len - at, glyphs[count]);
    console_goto(1, 1);
    console_write("Path: ");
    int first = 0;
    if (count > PATH_CELLS) {
        console_put_character(MARK_LEFT);
        first = count - (PATH_CELLS - 1);
    }
    for (int i = first; i < count; ++i)
        console_put_character(glyphs[i]);
}

bool next_page_exists()
{
    return file_dialog.page_start + DIALOG_PAGE_SIZE < file_dialog.list.count;
}
bool previous_page_exists() { return file_dialog.page_start >= DIALOG_PAGE_SIZE; }

void show_page(int page_start, int entry)
{
    file_dialog.page_start = page_start;
    draw_page(page_start);
    file_dialog.current = std::min(entry, file_dialog.page_end);
    highlight_entry(page_start, file_dialog.current);
}

void move_to(int entry)
{
    move_highlight(file_dialog.page_start, file_dialog.current, entry);
    file_dialog.current = entry;
}

void go_up()
{
    FileDialog& d = file_dialog;
    if (d.current >= d.page_start + DIALOG_COLUMNS)
        move_to(d.current - DIALOG_COLUMNS);
    else if (previous_page_exists())
        show_page(d.page_start - DIALOG_PAGE_SIZE, d.current - DIALOG_COLUMNS);
}

void go_down()
{
    FileDialog& d = file_dialog;
    if (d.current + DIALOG_COLUMNS <= d.page_end)
        move_to(d.current + DIALOG_COLUMNS);
    else if (next_page_exists())
        show_page(d.page_start + DIALOG_PAGE_SIZE, d.current + DIALOG_COLUMNS);
}

void go_left()
{
    FileDialog& d = file_dialog;
    if (d.current > d.page_start)
        move_to(d.current - 1);
    else if (previous_page_exists())
        show_page(d.page_start - DIALOG_PAGE_SIZE, d.page_start - 1);
}

void go_right()
{
    FileDialog& d = file_dialog;
    if (d.current < d.page_end)
        move_to(d.current + 1);
    else if (next_page_exists())
        show_page(d.page_start + DIALOG_PAGE_SIZE, d.page_start + DIALOG_PAGE_SIZE);
}

// Highlight an entry of the list, drawing its page first when another page is shown.
void go_to_entry(int entry)
{
    int page_start = entry - entry % DIALOG_PAGE_SIZE;
    if (page_start == file_dialog.page_start)
        move_to(entry);
    else
        show_page(page_start, entry);
}

// A path short enough for one line of the message box: its end, after "...".
const char* shortened(const char* path)
{
    std::size_t len = std::strlen(path);
    if (len <= MESSAGE_PATH_MAX)
        return path;
    const char* tail = path + len - (MESSAGE_PATH_MAX - 3);
    while ((static_cast<unsigned char>(*tail) & 0xC0) == 0x80)
        ++tail;
    std::snprintf(message_path, sizeof message_path, "...%s", tail);
    return message_path;
}

void not_valid(const char* path, const char* message)
{
    message_box("Noted", shortened(path), message, "", "");
    clear_wait();
}

// Make path the dialog path if it lists anything; otherwise keep the old path and list.
bool try_path(const char* path, const char* message)
{
    saved_list = file_dialog.list;
    if (list_files(path, file_dialog.list)) {
        file_dialog.list = saved_list;
        not_valid(path, message);
        return false;
    }
    std::snprintf(file_dialog.path, sizeof file_dialog.path, "%s", path);
    show_page(0, 0);
    return true;
}

void enter_directory(const char* entry)
{
    if (!entered_path(file_dialog.path, entry, candidate, sizeof candidate)) {
        not_valid(entry, "Is not a valid path.");
        return;
    }
    try_path(candidate, "Is not a valid path.");
}

void edit_path()
{
    std::snprintf(edit_buffer, sizeof edit_buffer, "%s", file_dialog.path);
    edit_line("Edit Path: ", edit_buffer, PATH_CAPACITY - 1);
    clear_wait();
    draw_dialog_keys();
    if (!resolve_typed_path(edit_buffer, file_dialog.path, candidate, sizeof candidate)) {
        not_valid(edit_buffer, "Is not a valid path");
        return;
    }
    try_path(candidate, "Is not a valid path");
}

// The dialog path lists nothing: go on in its nearest parent that does, or the current
// directory. True when one of them became the dialog path.
bool fall_back()
{
    if (!fall_back_to_parent(file_dialog.path, file_dialog.list, candidate, sizeof candidate))
        return false;
    std::snprintf(file_dialog.path, sizeof file_dialog.path, "%s", candidate);
    return true;
}

// The chosen file: the dialog path with the entry in place of its pattern.
bool open_file(const char* entry, char* out, std::size_t size)
{
    if (chosen_file_path(file_dialog.path, entry, out, size))
        return true;
    not_valid(entry, "Is not a valid path.");
    out[0] = '\0';
    return false;
}

}  // namespace

void init_file_dialog()
{
    file_dialog.colors = context_colors();
    char cwd[PATH_CAPACITY];
    if (!getcwd(cwd, sizeof cwd))
        std::snprintf(cwd, sizeof cwd, "/");
    std::size_t len = std::strlen(cwd);
    const char* sep = (len > 0 && cwd[len - 1] == '/') ? "" : "/";
    int n = std::snprintf(file_dialog.path, sizeof file_dialog.path, "%s%s%s", cwd, sep,
                          filename_pattern());
    if (n < 0 || n >= static_cast<int>(sizeof file_dialog.path))
        std::snprintf(file_dialog.path, sizeof file_dialog.path, "/%s", filename_pattern());
    file_dialog.list.count = 0;
}

void draw_page(int page_start)
{
    select_window(WIN_TEXT);
    console_clear();
    draw_path_row();
    int last = std::min(page_start + DIALOG_PAGE_SIZE, static_cast<int>(file_dialog.list.count));
    for (int e = page_start; e < last; ++e)
        draw_entry(page_start, e);
    file_dialog.page_end = std::max(last, page_start) - 1;
}

void highlight_entry(int page_start, int entry)
{
    ColorPair c = get_colors();
    if (color_display) {
        set_colors(c.bg, c.fg);
    } else {
        // A monochrome display keeps every text light grey on black, which would hide
        // the highlight; show it in inverse video instead.
        console_set_foreground(0);
        console_set_background(7);
    }
    draw_entry(page_start, entry);
    if (color_display) {
        set_colors(c.fg, c.bg);
    } else {
        console_set_foreground(7);
        console_set_background(0);
    }
}

void move_highlight(int page_start, int old_entry, int new_entry)
{
    draw_entry(page_start, old_entry);
    highlight_entry(page_start, new_entry);
}

void draw_dialog_keys()
{
    // Only the key names are bright here; the blank after each is plain.
    constexpr KeyLegend LEGEND[] = {{"F1", "Open"}, {"F2", "Edit Path"}, {"Esc", "Cancel"}};
    draw_key_legends(LEGEND, 3, false);
}

int read_dialog_key()
{
    for (;;) {
        bool extended = false;
        int code = read_key(extended);
        for (const Action& a : DIALOG_KEYS)
            if (a.extended == extended && a.code == code)
                return a.action;
    }
}

bool select_file(char* out, std::size_t size)
{
    select_window(WIN_TEXT);
    set_colors(file_dialog.colors.fg, file_dialog.colors.bg);
    console_clear();
    draw_dialog_keys();
    clear_wait();
    if (list_files(file_dialog.path, file_dialog.list) && !fall_back()) {
        message_box("Noted", shortened(file_dialog.path), "Is not a valid path", "", "");
        return false;
    }
    show_page(0, 0);
    if (size > 0)
        out[0] = '\0';
    bool chosen = false;
    for (bool done = false; !done;) {
        switch (read_dialog_key()) {
        case DIALOG_UP: go_up(); break;
        case DIALOG_DOWN: go_down(); break;
        case DIALOG_LEFT: go_left(); break;
        case DIALOG_RIGHT: go_right(); break;
        case DIALOG_PREVIOUS_PAGE:
            if (previous_page_exists())
                show_page(file_dialog.page_start - DIALOG_PAGE_SIZE,
                          file_dialog.page_start - DIALOG_PAGE_SIZE);
            break;
        case DIALOG_NEXT_PAGE:
            if (next_page_exists())
                show_page(file_dialog.page_start + DIALOG_PAGE_SIZE,
                          file_dialog.page_start + DIALOG_PAGE_SIZE);
            break;
        case DIALOG_FIRST: go_to_entry(0); break;
        case DIALOG_LAST: go_to_entry(file_dialog.list.count - 1); break;
        case DIALOG_EDIT_PATH: edit_path(); break;
        case DIALOG_CANCEL: done = true; break;
        case DIALOG_OPEN: {
            const char* entry = file_dialog.list.entries[file_dialog.current].name;
            if (is_directory_entry(entry))
                enter_directory(entry);
            else
                done = chosen = open_file(entry, out, size);
            break;
        }
        }
    }
    select_window(WIN_TEXT);
    console_clear();
    show_wait();
    return chosen;
}
