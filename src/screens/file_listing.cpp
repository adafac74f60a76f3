// The file dialog's paths and listings: the DOS pattern matcher, reading a directory into
// the entry table, and the paths the dialog moves between.
#include "screens/file_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/files.h"
#include "base/letters.h"
#include "config/settings.h"
#include "ui/cp437.h"

namespace {

constexpr const char* TOO_MANY = "Too Many!";
constexpr const char* PARENT_ENTRY = "../";

std::size_t char_length(const char* s, const char* end)
{
    char32_t g;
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
bool take_one(const char* p, const char* p_end, const char* name, std::size_t len, const bool* from,
              bool* to)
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

// The length of the directory part of a path, without its last "/"; 0 when there is none.
int directory_length(const char* path)
{
    const char* slash = last_slash(path);
    return slash ? static_cast<int>(slash - path) : 0;
}

// Where the folder before offset cut begins: just after the "/" before it.
int folder_start(const char* path, int cut)
{
    while (cut > 0 && path[cut - 1] != '/')
        --cut;
    return cut;
}

bool fits(int n, std::size_t size) { return n >= 0 && static_cast<std::size_t>(n) < size; }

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

void add_entry(FileList& list, const char* name, const char* suffix)
{
    FileEntry& e = list.entries[list.count++];
    std::snprintf(e.name, sizeof e.name, "%s%s", name, suffix);
}

// Subdirectories and matching regular files; names beginning with "." are hidden.
// Returns whether a matching file did not fit.
bool scan_directory(DIR* dir, const char* pattern, FileList& list)
{
    int fd = dirfd(dir);
    for (dirent* d; (d = readdir(dir)) && list.count < DIALOG_ENTRY_MAX;)
        if (d->d_name[0] != '.' && is_directory(fd, d))
            add_entry(list, d->d_name, "/");
    rewinddir(dir);
    for (dirent* d; (d = readdir(dir));) {
        if (d->d_name[0] == '.' || !match_dos_pattern(pattern, d->d_name) ||
            !is_regular_file(fd, d))
            continue;
        if (list.count >= DIALOG_ENTRY_MAX)
            return true;
        add_entry(list, d->d_name, "");
    }
    return false;
}

bool entry_less(const FileEntry& a, const FileEntry& b) { return std::strcmp(a.name, b.name) < 0; }

// Files were cut off: the last file of the sorted list gives its place to the marker, so
// every listed folder can still be entered. A list of folders only keeps them all.
void mark_too_many(FileList& list)
{
    for (int e = list.count - 1; e >= 0; --e) {
        FileEntry& entry = list.entries[e];
        if (!is_directory_entry(entry.name)) {
            std::snprintf(entry.name, sizeof entry.name, "%s", TOO_MANY);
            return;
        }
    }
}

// Make out the path of the current directory with pattern after it.
bool in_current_directory(const char* pattern, char* out, std::size_t size)
{
    char cwd[PATH_CAPACITY];
    if (!getcwd(cwd, sizeof cwd))
        return false;
    const char* sep = std::strcmp(cwd, "/") == 0 ? "" : "/";
    return fits(std::snprintf(out, size, "%s%s%s", cwd, sep, pattern), size);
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

const char* path_pattern(const char* path)
{
    const char* slash = last_slash(path);
    return slash ? slash + 1 : path;
}

bool is_directory_entry(const char* entry)
{
    std::size_t len = std::strlen(entry);
    return len > 0 && entry[len - 1] == '/';
}

bool list_files(const char* path, FileList& list)
{
    list.count = 0;
    char directory[PATH_CAPACITY];
    directory_of(path, directory, sizeof directory);
    DIR* dir = opendir(directory);
    if (!dir)
        return true;
    bool at_root = std::strcmp(directory, "/") == 0;
    if (!at_root)
        add_entry(list, "..", "/");
    bool files_cut = scan_directory(dir, path_pattern(path), list);
    closedir(dir);
    // Directories and files sorted together byte by byte; the parent always stays first.
    FileEntry* first = list.entries + (at_root ? 0 : 1);
    std::sort(first, list.entries + list.count, entry_less);
    if (files_cut)
        mark_too_many(list);
    return list.count == 0;
}

bool entered_path(const char* path, const char* entry, char* out, std::size_t size)
{
    const char* pattern = path_pattern(path);
    int base = directory_length(path);
    if (std::strcmp(entry, PARENT_ENTRY) == 0)
        return fits(std::snprintf(out, size, "%.*s%s", folder_start(path, base), path, pattern),
                    size);
    return fits(std::snprintf(out, size, "%.*s/%s%s", base, path, entry, pattern), size);
}

bool chosen_file_path(const char* path, const char* entry, char* out, std::size_t size)
{
    int base = static_cast<int>(path_pattern(path) - path);
    if (fits(std::snprintf(out, size, "%.*s%s", base, path, entry), size))
        return true;
    out[0] = '\0';
    return false;
}

bool fall_back_to_parent(const char* path, FileList& list, char* out, std::size_t size)
{
    const char* pattern = path_pattern(path);
    for (int cut = directory_length(path); cut > 0;) {
        int up = folder_start(path, cut);
        if (up == 0)
            break;
        if (fits(std::snprintf(out, size, "%.*s%s", up, path, pattern), size) &&
            !list_files(out, list))
            return true;
        cut = up - 1;
    }
    return in_current_directory(pattern, out, size) && !list_files(out, list);
}

bool resolve_typed_path(const char* typed, const char* current, char* out, std::size_t size)
{
    int n;
    if (typed[0] == '/') {
        n = std::snprintf(out, size, "%s", typed);
    } else {
        char cwd[PATH_CAPACITY];
        if (!getcwd(cwd, sizeof cwd))
            return false;
        n = std::snprintf(out, size, "%s/%s", std::strcmp(cwd, "/") == 0 ? "" : cwd, typed);
    }
    if (!fits(n, size))
        return false;
    const char* pattern = path_pattern(current);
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
