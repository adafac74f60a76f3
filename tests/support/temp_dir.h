// The one temporary directory of the tests: made fresh for one test, removed
// with everything in it (permission bits and immutable flags put back first)
// when it goes away.
#pragma once
#include <string>
#include <string_view>

class TempDir {
public:
    // Makes /tmp/tavrel-test-XXXXXX; a failure is reported as a test failure.
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory's absolute path, without a trailing slash.
    const std::string& path() const { return path_; }
    // The full path of name inside the directory (name may hold slashes).
    std::string file(std::string_view name) const;
    // Write bytes to name, making missing directories on the way; false on failure.
    bool write(std::string_view name, std::string_view bytes) const;
    // The same, for a file the test goes on to use: returns its full path, and a
    // failure to write it is a test failure.
    std::string add(std::string_view name, std::string_view bytes) const;
    // The whole content of name, or an empty string when it cannot be read.
    std::string read(std::string_view name) const;
    // Make a directory (and its parents) inside; returns its full path.
    std::string make_dir(std::string_view name) const;
    // Whether name exists in any form (a dangling link included).
    bool exists(std::string_view name) const;

private:
    std::string path_;
};

// Remove a tree whatever its modes: directories made writable and immutable or
// append-only flags cleared where a removal is refused.
void remove_tree(const std::string& path);
