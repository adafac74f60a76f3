// The print job of one document check: the spooler (lpr), a command of the
// user's own configuration, or a file or device, fed through one open channel.
// Nothing here waits for ever: a job that takes no bytes, or whose command does
// not end, for PRINT_STALL_MS is given up, and a terminating signal ends the
// waits at once.
#pragma once
#include <cstddef>
#include <sys/types.h>

#include "base/files.h"  // write_all, which the report file also takes from here

// The print job of the current check.
struct PrintJob {
    int fd = -1;       // the channel written to (non-blocking), -1 when no job runs
    pid_t child = -1;  // the command reading the channel, -1 for a file target;
                       // it leads a process group of its own
};

extern PrintJob print_job;

// How long a job may take no bytes, or its command may go on after its input
// has ended, before the job is given up.
constexpr long long PRINT_STALL_MS = 10000;

// What a job waits with: the time limit, and the question whether a signal has
// asked the program to end (asked again and again while waiting).
struct PrintWatch {
    long long stall_ms;
    bool (*stop_asked)();
};

enum PrintOutcome {
    PRINT_DONE,     // every byte sent, or the command ended with status 0
    PRINT_FAILED,   // an error, a failed command, or the time limit; the job has ended
    PRINT_STOPPED,  // a signal asked the program to end; the job has ended
};

// Start the job if none is running (a file or device is opened without
// waiting for a reader), then send the bytes, waiting while the channel is full.
PrintOutcome printer_send(const char* data, size_t length, const PrintWatch& watch);
// Close the job's channel and wait for its command. A command given up gets
// SIGTERM and, after a short grace, SIGKILL (its whole process group), and is
// reaped. PRINT_DONE when no job was running.
PrintOutcome printer_finish(const PrintWatch& watch);
// End the job at once, as a giving up does; nothing when no job runs.
void printer_abandon_job();

// printer_send and printer_finish with PRINT_STALL_MS and the terminal's signal
// flag; a signal ends the program there, its terminal given back. false when the
// bytes were not all sent, or when a command ended badly or was given up.
bool printer_write(const char* data, size_t length);
// Whether a print job is running.
bool printer_job_active();
// End the running job: true when none was running.
bool printer_end_job();
