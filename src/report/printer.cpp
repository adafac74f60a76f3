// The print job: by default the system's spooler through the standard input of
// lpr, otherwise the PRINTER setting ("|command" through /bin/sh, or a file or
// device to append to). One job per document check; no shell for the spooler.
#include "report/printer.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/settings.h"

extern char** environ;

PrintJob print_job;

namespace {

// Spawn argv with its standard input the read end of a new pipe, its output
// and errors on /dev/null, and the signals it must see at their defaults.
bool spawn_with_pipe(const char* file, char* const argv[], bool search_path) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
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
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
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

bool start_job() {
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
    int fd = open(target, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return false;
    print_job.fd = fd;
    print_job.child = -1;
    return true;
}

// One write with SIGPIPE held back, so a command that has gone away gives EPIPE
// whatever the program's own disposition of SIGPIPE is. The kernel raises the
// signal also for a write cut short when the reader leaves, so whatever this
// write raised is taken back before the mask is restored.
ssize_t write_without_sigpipe(int fd, const char* data, size_t length) {
    sigset_t pipe_set, old_mask, pending;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_set, &old_mask);
    sigpending(&pending);
    bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    ssize_t n = write(fd, data, length);
    int saved = errno;
    sigpending(&pending);
    if (!was_pending && sigismember(&pending, SIGPIPE) == 1) {
        timespec zero{};
        while (sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    errno = saved;
    return n;
}

}  // namespace

bool write_all(int fd, const char* data, size_t length, bool hold_sigpipe) {
    while (length > 0) {
        ssize_t n = hold_sigpipe ? write_without_sigpipe(fd, data, length)
                                 : write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool printer_job_active() { return print_job.fd >= 0; }

bool printer_end_job() {
    if (print_job.fd < 0) return true;
    bool ok = close(print_job.fd) == 0 || errno == EINTR;
    print_job.fd = -1;
    if (print_job.child > 0) {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(print_job.child, &status, 0);
        } while (r < 0 && errno == EINTR);
        ok = ok && r == print_job.child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        print_job.child = -1;
    }
    return ok;
}

bool printer_write(const char* data, size_t length) {
    if (print_job.fd < 0 && !start_job()) return false;
    if (write_all(print_job.fd, data, length, true)) return true;
    printer_end_job();
    return false;
}
