// The file selection dialog: lists the subdirectories and the files that match a DOS
// wildcard pattern, pages through them, enters directories, edits the path, opens a file.
#include "screens/file_dialog.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/files.h"
#include "base/letters.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/key_bar.h"
#include "ui/line_editor.h"
#include "ui/message_box.h"
#include "ui/windows.h"

FileDialog file_dialog;

namespace {

constexpr const char* TOO_MANY = "Too Many!";
constexpr const char* PARENT_ENTRY = "../";
constexpr int NAME_CELLS = DIALOG_CELL_WIDTH - 1;  // one blank column between names
constexpr unsigned char MARK_CUT = 0xAF;           // » where the middle of a name is left out
constexpr unsigned char MARK_LEFT = 0xAE;          // « where the start of the path is left out
constexpr int PATH_CELLS = SCREEN_COLUMNS - 6;     // after "Path: "
constexpr std::size_t MESSAGE_PATH_MAX = 76;

// Scratch state kept out of the stack: a copy of the list while a new one is tried, the
// text being edited, the decoded glyphs of a path.
FileEntry saved_entries[DIALOG_ENTRY_MAX];
int16_t saved_count;
char edit_buffer[PATH_CAPACITY];
char candidate[PATH_CAPACITY];
unsigned char glyphs[PATH_CAPACITY];
char message_path[MESSAGE_PATH_MAX + 4];

struct Action {
    bool extended;
    int code;
    int action;
};

constexpr Action DIALOG_KEYS[] = {
    {false, CHAR_ENTER, DIALOG_OPEN},        {true, SCAN_F1, DIALOG_OPEN},
    {true, SCAN_F2, DIALOG_EDIT_PATH},       {false, CHAR_ESC, DIALOG_CANCEL},
    {true, SCAN_UP, DIALOG_UP},              {true, SCAN_DOWN, DIALOG_DOWN},
    {true, SCAN_LEFT, DIALOG_LEFT},          {true, SCAN_RIGHT, DIALOG_RIGHT},
    {true, SCAN_PAGE_UP, DIALOG_PREVIOUS_PAGE}, {true, SCAN_PAGE_DOWN, DIALOG_NEXT_PAGE},
    {true, SCAN_HOME, DIALOG_FIRST},         {true, SCAN_END, DIALOG_LAST},
};


std::size_t char_length(const char* s, const char* end)
{
    unsigned char g;
    return next_glyph(s, static_cast<std::size_t>(end - s), g);
}

// Whether the run of "?" from p on ends a name part: a dot of the pattern follows it.
bool ends_name_part(const char* p, const char* p_end)
{
    while (p < p_end && *p == '?')
        ++p;
    return p < p_end && *p == '.';
}

// One "*": every character boundary at or after a reached offset is reached.
void take_star(const char* name, std::size_t len, const bool* from, bool* to)
{
    std::copy(from, from + len + 1, to);
    for (std::size_t i = 0; i < len; ++i)
        if (to[i])
            to[i + char_length(name + i, name + len)] = true;
}

// One "?" or letter. A "?" takes one character; it takes none at the end of the name, and
// none at a dot of the name when it ends the pattern's name part. Returns whether any
// offset is still reached.
bool take_one(const char* p, const char* p_end, const char* name, std::size_t len,
              const bool* from, bool* to)
{
    bool question = *p == '?';
    bool may_skip_dot = question && ends_name_part(p, p_end);
    std::fill(to, to + len + 1, false);
    for (std::size_t i = 0; i <= len; ++i) {
        if (!from[i])
            continue;
        if (i == len) {
            to[i] = to[i] || question;
        } else if (question) {
            to[i + char_length(name + i, name + len)] = true;
            to[i] = to[i] || (may_skip_dot && name[i] == '.');
        } else if (to_lower_letter(*p) == to_lower_letter(name[i])) {
            to[i + 1] = true;
        }
    }
    return std::find(to, to + len + 1, true) != to + len + 1;
}

// The whole name against the whole pattern, both walked at once: the set of name offsets
// that the pattern so far can end at, so every choice of "*" and "?" is followed without
// backtracking, in pattern x name steps.
bool glob(const char* p, const char* p_end, const char* name, std::size_t len)
{
    bool reached[NAME_MAX + 1] = {true};
    bool next[NAME_MAX + 1];
    for (; p < p_end; ++p) {
        if (*p == '*')
            take_star(name, len, reached, next);
        else if (!take_one(p, p_end, name, len, reached, next))
            return false;
        std::copy(next, next + len + 1, reached);
    }
    return reached[len];
}

const char* last_slash(const char* path) { return std::strrchr(path, '/'); }

// Symbolic links are followed; the entry's own type spares a stat where it is known.
bool is_directory(int dir_fd, const dirent* d)
{
    if (d->d_type == DT_DIR || d->d_type == DT_REG)
        return d->d_type == DT_DIR;
    struct stat st;
    return fstatat(dir_fd, d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_file(int dir_fd, const dirent* d)
{
    if (d->d_type == DT_DIR || d->d_type == DT_REG)
        return d->d_type == DT_REG;
    struct stat st;
    return fstatat(dir_fd, d->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

void add_entry(const char* name, const char* suffix)
{
    FileEntry& e = file_dialog.entries[file_dialog.entry_count++];
    std::snprintf(e.name, sizeof e.name, "%s%s", name, suffix);
}

// Subdirectories and matching regular files; names beginning with "." are hidden.
// Returns whether a matching file did not fit.
bool scan_directory(DIR* dir, const char* pattern)
{
    int fd = dirfd(dir);
    for (dirent* d; (d = readdir(dir)) && file_dialog.entry_count < DIALOG_ENTRY_MAX;)
        if (d->d_name[0] != '.' && is_directory(fd, d))
            add_entry(d->d_name, "/");
    rewinddir(dir);
    for (dirent* d; (d = readdir(dir));) {
        if (d->d_name[0] == '.' || !match_dos_pattern(pattern, d->d_name) ||
            !is_regular_file(fd, d))
            continue;
        if (file_dialog.entry_count >= DIALOG_ENTRY_MAX)
            return true;
        add_entry(d->d_name, "");
    }
    return false;
}

bool entry_less(const FileEntry& a, const FileEntry& b) { return std::strcmp(a.name, b.name) < 0; }

bool is_directory_entry(const char* entry)
{
    std::size_t len = std::strlen(entry);
    return len > 0 && entry[len - 1] == '/';
}

// Files were cut off: the last file of the sorted list gives its place to the marker, so
// every listed folder can still be entered. A list of folders only keeps them all.
void mark_too_many()
{
    for (int e = file_dialog.entry_count - 1; e >= 0; --e) {
        FileEntry& entry = file_dialog.entries[e];
        if (!is_directory_entry(entry.name)) {
            std::snprintf(entry.name, sizeof entry.name, "%s", TOO_MANY);
            return;
        }
    }
}

// The glyphs an entry shows in its cell: the whole name, or its start, a marker and its
// end when it is too long. A directory keeps its "/".
int entry_glyphs(const char* name, unsigned char* out)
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
        std::memcpy(out, glyphs, count);
    } else {
        int tail = (room - 1) / 2;
        int head = room - 1 - tail;
        std::memcpy(out, glyphs, head);
        out[head] = MARK_CUT;
        std::memcpy(out + head + 1, glyphs + count - tail, tail);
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
    unsigned char cells[NAME_CELLS];
    int n = entry_glyphs(file_dialog.entries[entry].name, cells);
    console_goto(column, row);
    for (int i = 0; i < n; ++i)
        console_put_glyph(cells[i]);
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
        console_put_glyph(MARK_LEFT);
        first = count - (PATH_CELLS - 1);
    }
    for (int i = first; i < count; ++i)
        console_put_glyph(glyphs[i]);
}

bool next_page_exists() { return file_dialog.page_start + DIALOG_PAGE_SIZE < file_dialog.entry_count; }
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
    std::memcpy(saved_entries, file_dialog.entries, sizeof saved_entries);
    saved_count = file_dialog.entry_count;
    if (build_file_list(path)) {
        std::memcpy(file_dialog.entries, saved_entries, sizeof saved_entries);
        file_dialog.entry_count = saved_count;
        not_valid(path, message);
        return false;
    }
    std::snprintf(file_dialog.path, sizeof file_dialog.path, "%s", path);
    show_page(0, 0);
    return true;
}

void enter_directory(const char* entry)
{
    const char* path = file_dialog.path;
    const char* slash = last_slash(path);
    const char* pattern = slash ? slash + 1 : path;
    int base = slash ? static_cast<int>(slash - path) : 0;
    int n;
    if (std::strcmp(entry, PARENT_ENTRY) == 0) {
        int cut = base;
        while (cut > 0 && path[cut - 1] != '/')
            --cut;
        n = std::snprintf(candidate, sizeof candidate, "%.*s%s", cut, path, pattern);
    } else {
        n = std::snprintf(candidate, sizeof candidate, "%.*s/%s%s", base, path, entry, pattern);
    }
    if (n < 0 || n >= static_cast<int>(sizeof candidate)) {
        not_valid(entry, "Is not a valid path.");
        return;
    }
    try_path(candidate, "Is not a valid path.");
}

// Lexically tidy an absolute path: no empty, "." or ".." components in its directory.
void normalise(char* path)
{
    char* slash = std::strrchr(path, '/');
    const char* pattern = slash + 1;
    char out[PATH_CAPACITY];
    std::size_t len = 0;
    for (char* part = path; part < slash;) {
        while (part < slash && *part == '/')
            ++part;
        char* end = part;
        while (end < slash && *end != '/')
            ++end;
        std::size_t n = static_cast<std::size_t>(end - part);
        if (n == 2 && part[0] == '.' && part[1] == '.') {
            while (len > 0 && out[len - 1] != '/')
                --len;
            if (len > 0)
                --len;
        } else if (n > 0 && !(n == 1 && part[0] == '.')) {
            out[len++] = '/';
            std::memcpy(out + len, part, n);
            len += n;
        }
        part = end;
    }
    out[len++] = '/';
    std::size_t pattern_len = std::strlen(pattern);
    std::memcpy(out + len, pattern, pattern_len + 1);
    std::memcpy(path, out, len + pattern_len + 1);
}

// Turn what the user typed into a dialog path: relative to the current directory unless
// it begins with "/", and a directory named on its own gets the present pattern.
bool resolve_edited(const char* typed, char* out, std::size_t size)
{
    char cwd[PATH_CAPACITY];
    int n;
    if (typed[0] == '/') {
        n = std::snprintf(out, size, "%s", typed);
    } else {
        if (!getcwd(cwd, sizeof cwd))
            return false;
        n = std::snprintf(out, size, "%s/%s", std::strcmp(cwd, "/") == 0 ? "" : cwd, typed);
    }
    if (n < 0 || static_cast<std::size_t>(n) >= size)
        return false;
    const char* slash = last_slash(file_dialog.path);
    const char* pattern = slash ? slash + 1 : file_dialog.path;
    struct stat st;
    std::size_t len = static_cast<std::size_t>(n);
    bool names_directory = out[len - 1] == '/' || (stat(out, &st) == 0 && S_ISDIR(st.st_mode));
    if (names_directory) {
        std::size_t pattern_len = std::strlen(pattern);
        bool add_slash = out[len - 1] != '/';
        if (len + add_slash + pattern_len >= size)
            return false;
        if (add_slash)
            out[len++] = '/';
        std::memcpy(out + len, pattern, pattern_len + 1);
    }
    normalise(out);
    return true;
}

void edit_path()
{
    std::snprintf(edit_buffer, sizeof edit_buffer, "%s", file_dialog.path);
    edit_line("Edit Path: ", edit_buffer, PATH_CAPACITY - 1);
    clear_wait();
    draw_dialog_keys();
    if (!resolve_edited(edit_buffer, candidate, sizeof candidate)) {
        not_valid(edit_buffer, "Is not a valid path");
        return;
    }
    try_path(candidate, "Is not a valid path");
}

// Make candidate the dialog path if it lists anything.
bool adopt_candidate()
{
    if (build_file_list(candidate))
        return false;
    std::snprintf(file_dialog.path, sizeof file_dialog.path, "%s", candidate);
    return true;
}

// The remembered folder may be gone (removed or made unreadable since the dialog last ran):
// go on in its nearest parent that lists anything, else in the current directory, with the
// same pattern. True when one of them became the dialog path.
bool fall_back_to_parent()
{
    const char* path = file_dialog.path;
    const char* slash = last_slash(path);
    const char* pattern = slash ? slash + 1 : path;
    for (int cut = slash ? static_cast<int>(slash - path) : 0; cut > 0;) {
        int up = cut;
        while (up > 0 && path[up - 1] != '/')
            --up;
        if (up == 0)
            break;
        std::snprintf(candidate, sizeof candidate, "%.*s%s", up, path, pattern);
        if (adopt_candidate())
            return true;
        cut = up - 1;
    }
    char cwd[PATH_CAPACITY];
    if (!getcwd(cwd, sizeof cwd))
        return false;
    const char* sep = std::strcmp(cwd, "/") == 0 ? "" : "/";
    int n = std::snprintf(candidate, sizeof candidate, "%s%s%s", cwd, sep, pattern);
    return n >= 0 && n < static_cast<int>(sizeof candidate) && adopt_candidate();
}

// The chosen file: the dialog path with the entry in place of its pattern.
bool open_file(const char* entry, char* out, std::size_t size)
{
    const char* path = file_dialog.path;
    const char* slash = last_slash(path);
    int base = slash ? static_cast<int>(slash - path) + 1 : 0;
    int n = std::snprintf(out, size, "%.*s%s", base, path, entry);
    if (n < 0 || static_cast<std::size_t>(n) >= size) {
        not_valid(entry, "Is not a valid path.");
        out[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace

bool match_dos_pattern(const char* pattern, const char* name)
{
    std::size_t p_len = std::strlen(pattern);
    std::size_t n_len = std::strlen(name);
    // No directory holds a longer name.
    if (n_len > NAME_MAX)
        return false;
    if (glob(pattern, pattern + p_len, name, n_len))
        return true;
    // "name.*" also lists "name" with no extension, so "*.*" lists every name; "name."
    // lists only names without one.
    if (p_len >= 2 && pattern[p_len - 2] == '.' && pattern[p_len - 1] == '*')
        return glob(pattern, pattern + p_len - 2, name, n_len);
    if (p_len >= 1 && pattern[p_len - 1] == '.' && !std::strchr(name, '.'))
        return glob(pattern, pattern + p_len - 1, name, n_len);
    return false;
}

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
    file_dialog.entry_count = 0;
}

bool build_file_list(const char* path)
{
    file_dialog.entry_count = 0;
    char directory[PATH_CAPACITY];
    directory_of(path, directory, sizeof directory);
    const char* slash = last_slash(path);
    const char* pattern = slash ? slash + 1 : path;
    DIR* dir = opendir(directory);
    if (!dir)
        return true;
    bool at_root = std::strcmp(directory, "/") == 0;
    if (!at_root)
        add_entry("..", "/");
    bool files_cut = scan_directory(dir, pattern);
    closedir(dir);
    // Directories and files sorted together byte by byte; the parent always stays first.
    FileEntry* first = file_dialog.entries + (at_root ? 0 : 1);
    std::sort(first, file_dialog.entries + file_dialog.entry_count, entry_less);
    if (files_cut)
        mark_too_many();
    return file_dialog.entry_count == 0;
}

void draw_page(int page_start)
{
    select_window(WIN_TEXT);
    console_clear();
    draw_path_row();
    int last = std::min(page_start + DIALOG_PAGE_SIZE, static_cast<int>(file_dialog.entry_count));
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
    if (build_file_list(file_dialog.path) && !fall_back_to_parent()) {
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
                show_page(file_dialog.page_start - DIALOG_PAGE_SIZE, file_dialog.page_start - DIALOG_PAGE_SIZE);
            break;
        case DIALOG_NEXT_PAGE:
            if (next_page_exists())
                show_page(file_dialog.page_start + DIALOG_PAGE_SIZE, file_dialog.page_start + DIALOG_PAGE_SIZE);
            break;
        case DIALOG_FIRST: go_to_entry(0); break;
        case DIALOG_LAST: go_to_entry(file_dialog.entry_count - 1); break;
        case DIALOG_EDIT_PATH: edit_path(); break;
        case DIALOG_CANCEL: done = true; break;
        case DIALOG_OPEN: {
            const char* entry = file_dialog.entries[file_dialog.current].name;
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
