// The print job: by default the system's spooler through the standard input of
// lpr, otherwise the PRINTER setting ("|command" through /bin/sh, or a file or
// device to append to). One job per document check; no shell for the spooler.
// The channel is non-blocking and every wait is a poll of a tenth of a second at
// most, so a full pipe, a command that never ends and a signal are all noticed.
#include "report/printer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/settings.h"
#include "ui/backend.h"
#include "ui/message_box.h"

extern char** environ;

PrintJob print_job;

namespace {

// The longest single sleep of a wait: a signal that came just before it is seen
// within this time.
constexpr int WAIT_SLICE_MS = 100;
// How long a command given up has to end after SIGTERM before SIGKILL.
constexpr long long GRACE_MS = 500;
constexpr int GRACE_SLICE_MS = 10;

// The program's own waits: the full time limit and the terminal's signal flag.
constexpr PrintWatch TERMINAL_WATCH = {PRINT_STALL_MS, backend_signal_pending};

long long monotonic_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Sleep, cut short by a signal.
void pause_ms(long long ms) { poll(nullptr, 0, static_cast<int>(std::clamp(ms, 1LL, 1000LL))); }

// Spawn argv with its standard input the read end of a new pipe, its output
// and errors on /dev/null, the signals it must see at their defaults, and a
// process group of its own, so that giving it up reaches what it started too.
bool spawn_with_pipe(const char* file, char* const argv[], bool search_path)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    // Only our end waits on nobody; the command reads as usual.
    if (fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t no_mask;
    sigemptyset(&no_mask);
    posix_spawnattr_setsigmask(&attr, &no_mask);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                        POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    int rc = search_path ? posix_spawnp(&pid, file, &actions, &attr, argv, environ)
                         : posix_spawn(&pid, file, &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(ends[0]);
    if (rc != 0) {
        close(ends[1]);
        return false;
    }
    print_job.fd = ends[1];
    print_job.child = pid;
    return true;
}

bool start_job()
{
    // A signal that ends the program while this job runs ends its command too.
    backend_at_signal_exit(printer_abandon_job);
    const char* target = printer_target();
    if (target == nullptr || target[0] == '\0') {
        static char spooler[] = "lpr";
        char* argv[] = {spooler, nullptr};
        return spawn_with_pipe("lpr", argv, true);
    }
    if (target[0] == '|') {
        // The user's own command from the configuration; nothing is spliced into it.
        static char shell_name[] = "sh";
        static char dash_c[] = "-c";
        char* argv[] = {shell_name, dash_c, const_cast<char*>(target + 1), nullptr};
        return spawn_with_pipe("/bin/sh", argv, false);
    }
    // Non-blocking: a FIFO without a reader fails at once (ENXIO) instead of
    // waiting in open, and a device that is not ready is waited for by poll.
    int fd = open(target, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        return false;
    print_job.fd = fd;
    print_job.child = -1;
    return true;
}

// Send the bytes to the job's channel, waiting in poll while it is full, until
// the watch's time passes with no byte taken or a signal asks us to stop.
PrintOutcome send_bytes(const char* data, size_t length, const PrintWatch& watch)
{
    long long last_taken = monotonic_ms();
    bool wait_shown = false;
    while (length > 0) {
        if (watch.stop_asked())
            return PRINT_STOPPED;
        ssize_t n = write_without_sigpipe(print_job.fd, data, length);
        if (n > 0) {
            data += n;
            length -= static_cast<size_t>(n);
            last_taken = monotonic_ms();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN)
            return PRINT_FAILED;
        long long left = watch.stall_ms - (monotonic_ms() - last_taken);
        if (left <= 0)
            return PRINT_FAILED;
        if (!wait_shown) {
            show_wait();
            wait_shown = true;
        }
        pollfd channel{print_job.fd, POLLOUT, 0};
        poll(&channel, 1, static_cast<int>(std::min<long long>(left, WAIT_SLICE_MS)));
    }
    return PRINT_DONE;
}

// Whether the command has ended, without reaping it: while it stands unreaped
// its pid, and so its process group's number, can belong to nobody else.
bool command_has_ended(pid_t pid)
{
    siginfo_t info{};
    int rc;
    do {
        rc = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (rc < 0 && errno == EINTR);
    return rc != 0 || info.si_pid == pid;
}

// Give the command up: SIGTERM to its process group (and SIGCONT, should it be
// stopped), a short grace for it to end, then SIGKILL to whatever of the group
// is left, and reap it.
void end_command(pid_t pid)
{
    kill(-pid, SIGTERM);
    kill(-pid, SIGCONT);
    long long started = monotonic_ms();
    while (!command_has_ended(pid) && monotonic_ms() - started < GRACE_MS)
        pause_ms(GRACE_SLICE_MS);
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Wait for the job's command to end and reap it, its status in status. Given up
// (and ended) when the watch's time passes or a signal asks us to stop.
PrintOutcome wait_for_command(const PrintWatch& watch, int& status)
{
    long long started = monotonic_ms();
    long long nap = 1;  // short naps first: most commands end at once
    bool wait_shown = false;
    for (;;) {
        pid_t r = waitpid(print_job.child, &status, WNOHANG);
        if (r == print_job.child || (r < 0 && errno != EINTR)) {
            print_job.child = -1;
            return r > 0 ? PRINT_DONE : PRINT_FAILED;
        }
        long long left = watch.stall_ms - (monotonic_ms() - started);
        PrintOutcome give_up = watch.stop_asked() ? PRINT_STOPPED
                               : left <= 0        ? PRINT_FAILED
                                                  : PRINT_DONE;
        if (give_up != PRINT_DONE) {
            end_command(print_job.child);
            print_job.child = -1;
            return give_up;
        }
        if (!wait_shown) {
            show_wait();
            wait_shown = true;
        }
        pause_ms(std::min(nap, left));
        nap = std::min<long long>(nap * 2, WAIT_SLICE_MS);
    }
}

}  // namespace

PrintOutcome printer_send(const char* data, size_t length, const PrintWatch& watch)
{
    if (print_job.fd < 0 && !start_job())
        return PRINT_FAILED;
    PrintOutcome outcome = send_bytes(data, length, watch);
    if (outcome != PRINT_DONE)
        printer_abandon_job();
    return outcome;
}

PrintOutcome printer_finish(const PrintWatch& watch)
{
    if (print_job.fd < 0)
        return PRINT_DONE;
    bool closed = close(print_job.fd) == 0 || errno == EINTR;
    print_job.fd = -1;
    if (print_job.child <= 0)
        return closed ? PRINT_DONE : PRINT_FAILED;
    int status = 0;
    PrintOutcome outcome = wait_for_command(watch, status);
    if (outcome != PRINT_DONE)
        return outcome;
    return closed && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? PRINT_DONE : PRINT_FAILED;
}

void printer_abandon_job()
{
    if (print_job.fd >= 0)
        close(print_job.fd);
    print_job.fd = -1;
    if (print_job.child > 0)
        end_command(print_job.child);
    print_job.child = -1;
}

bool printer_write(const char* data, size_t length)
{
    PrintOutcome outcome = printer_send(data, length, TERMINAL_WATCH);
    if (outcome == PRINT_STOPPED)
        backend_poll_signal();  // ends the program
    return outcome == PRINT_DONE;
}

bool printer_job_active() { return print_job.fd >= 0; }

bool printer_end_job()
{
    PrintOutcome outcome = printer_finish(TERMINAL_WATCH);
    if (outcome == PRINT_STOPPED)
        backend_poll_signal();  // ends the program
    return outcome == PRINT_DONE;
}
