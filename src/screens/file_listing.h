// What the file dialog knows of paths, with no screen: a dialog path is a directory and a
// file-name pattern ("/home/ann/*.txt"). Matching names against the pattern, listing a
// directory into a table of entries, the paths reached from an entry, the way back from a
// folder that is gone, and what a typed path means.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>

constexpr int DIALOG_ENTRY_MAX = 128;
constexpr int DIALOG_ENTRY_SIZE = NAME_MAX + 2;  // a name, "/" for a directory, NUL

struct FileEntry {
    char name[DIALOG_ENTRY_SIZE];  // directories end with "/"; the parent is "../"
};

// The entries of one directory: "../" first (but at the root), then its subdirectories
// and the regular files that match the pattern, sorted together byte by byte.
struct FileList {
    FileEntry entries[DIALOG_ENTRY_MAX];
    int16_t count;
};

// DOS wildcard match of a file name, letters compared without regard to case: "*" any run
// of characters, "?" one character, or none before a dot of the pattern (where the name has
// its dot) and at the end of the name; "*.*" also lists names without a dot.
bool match_dos_pattern(const char* pattern, const char* name);
// The pattern of a dialog path: what follows its last "/", or the whole path.
const char* path_pattern(const char* path);
// Whether an entry names a directory: it ends with "/".
bool is_directory_entry(const char* entry);
// Fill list from the directory and pattern of path; names beginning with "." are hidden.
// When matching files do not fit, the last file gives its place to "Too Many!". True when
// the list is empty (the directory cannot be read, or holds nothing to list).
bool list_files(const char* path, FileList& list);
// The dialog path after entering a directory entry ("../" or "name/") from path: the same
// pattern one folder up or down. False when it does not fit in size.
bool entered_path(const char* path, const char* entry, char* out, std::size_t size);
// The path of a file entry chosen from path; false (and out empty) when it does not fit.
bool chosen_file_path(const char* path, const char* entry, char* out, std::size_t size);
// A remembered path whose folder lists nothing (removed or made unreadable since): its
// nearest parent that lists anything, else the current directory, with the same pattern.
// True when one was found: its path is in out and its entries in list. out must not be path.
bool fall_back_to_parent(const char* path, FileList& list, char* out, std::size_t size);
// What the user typed as a dialog path: relative to the current directory unless it begins
// with "/", a directory named on its own taking the pattern of current, and no empty, "."
// or ".." folders left. False when it cannot be made or does not fit.
bool resolve_typed_path(const char* typed, const char* current, char* out, std::size_t size);
