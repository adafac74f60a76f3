// The print job of one document check: the spooler (lpr), a command of the
// user's own configuration, or a file or device, fed through one open channel.
#pragma once
#include <cstddef>
#include <sys/types.h>

// Write all of data to fd, going on after short writes and EINTR; false on an error.
// hold_sigpipe: a reader that has gone away gives EPIPE, never the signal.
bool write_all(int fd, const char* data, size_t length, bool hold_sigpipe = false);

// The print job of the current check.
struct PrintJob {
    int fd = -1;       // the channel written to, -1 when no job runs
    pid_t child = -1;  // the command reading the channel, -1 for a file target
};

extern PrintJob print_job;

// Start the job if none is running, then send the bytes. Returns false when the
// job cannot be started or a write fails; the job is then ended.
bool printer_write(const char* data, size_t length);
// Whether a print job is running.
bool printer_job_active();
// End the running job: close its channel and wait for the command. Returns
// false when a command exited with a non-zero status or was killed; true when
// no job was running.
bool printer_end_job();
