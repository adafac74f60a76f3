// Helpers for the reliability tests: running a program with a clean environment,
// limits and a deadline, small file systems made for one test, and counts in text.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/files.h"

struct RunOptions {
    std::string directory;                 // working directory ("" keeps ours)
    std::string home;                      // HOME and XDG_CONFIG_HOME (home/.config)
    std::vector<std::string> environment;  // further NAME=value entries
    std::string input = "/dev/null";       // standard input
    std::string output;                    // standard output to this file ("" captures it)
    bool output_terminal = false;          // standard output to a new pseudo-terminal in raw
                                           // mode (bytes arrive as written), captured
    long file_size_limit = -1;             // RLIMIT_FSIZE in bytes, -1 for none
    bool as_nobody = false;                // run as uid and gid 65534
    int timeout_ms = 60000;                // killed with SIGKILL after this long
};

struct RunResult {
    int status = -1;         // exit code, 128 + N when killed by signal N, -1 not run
    bool timed_out = false;  // the deadline killed it
    std::string out;         // standard output (unless sent to a file)
    std::string err;         // standard error
};

// Run argv[0] (searched in PATH) with the options; never blocks past the deadline.
RunResult run_program(const std::vector<std::string>& argv, const RunOptions& options = {});

// Start argv in the background as run_program would, output to /dev/null; returns the pid.
pid_t start_program(const std::vector<std::string>& argv, const RunOptions& options = {});
// Wait for a started program; its status as RunResult::status gives it.
int wait_program(pid_t pid);

// The PATH that run_program and start_program give the programs they run.
extern const char* const RUN_PATH;
// Whether a program of that name is in RUN_PATH, so run_program can start it.
bool have_run_program(const std::string& name);

// A tmpfs mounted at a directory for the life of the object, then unmounted.
class SmallDisk {
public:
    // size like "64k"; ok() false (with why()) when mounting is not possible here.
    SmallDisk(const std::string& mount_point, const std::string& size, bool read_only = false);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    // Fill the disk until a write fails, leaving about `room` bytes free.
    bool fill(size_t room) const;
    // Remount read-only or read-write.
    bool remount(bool read_only) const;

private:
    std::string point_;
    bool mounted_ = false;
    std::string why_;
};

// Set or clear the immutable flag; "" on success, else why it could not.
std::string set_immutable(const std::string& path, bool on);

// The count of non-overlapping occurrences of needle in text.
int count_of(const std::string& text, const std::string& needle);

// The value N of the first "WORD N" pair after the marker, e.g. "contains" -> words.
long number_after(const std::string& text, const std::string& marker);
