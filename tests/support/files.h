// Whole files read and written by the tests, and programs looked up before a
// test runs them.
#pragma once
#include <functional>
#include <string>
#include <string_view>

// The whole file, or "" when it cannot be read; exists tells the two apart.
std::string file_bytes(const std::string& path, bool* exists = nullptr);
// Write exactly these bytes to path, replacing what was there; false on failure.
bool write_bytes(const std::string& path, std::string_view bytes);
// Whether path exists in any form, a dangling link included.
bool path_exists(const std::string& path);
// Whether an executable of that name is in one of the search path's folders
// (colon-separated; nullptr searches this process's PATH), or, for a name with
// a slash, whether that file is executable.
bool have_program(const std::string& name, const char* search_path = nullptr);
// What the batch output writes to standard output while run runs: standard
// output goes into the file at path for that long (the batch buffer emptied
// before and written out after), then back where it was.
std::string stdout_while(const std::string& path, const std::function<void()>& run);
