#include "base/files.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

int open_regular_file(const char* path, struct stat* st)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat own;
    if (st == nullptr)
        st = &own;
    bool stat_failed = fstat(fd, st) != 0;
    if (stat_failed || !S_ISREG(st->st_mode)) {
        int error = stat_failed ? errno : S_ISDIR(st->st_mode) ? EISDIR : NOT_A_REGULAR_FILE;
        close(fd);
        errno = error;
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

const char* open_error_text(int error)
{
    if (error == NOT_A_REGULAR_FILE)
        return "Not a regular file";
    return std::strerror(error);
}

namespace {

// An unlinked file in $TMPDIR (or /tmp) open for reading and writing: -1 on failure.
int unlinked_temporary_file()
{
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || dir[0] != '/')
        dir = "/tmp";
    int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // File systems without O_TMPFILE: a private name, removed at once.
    char path[4096];
    int n = std::snprintf(path, sizeof path, "%s/tavrel-stdin-XXXXXX", dir);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof path)
        return -1;
    fd = mkostemp(path, O_CLOEXEC);
    if (fd >= 0)
        unlink(path);
    return fd;
}

}  // namespace

int copy_to_unlinked_file(int in, int64_t& length, bool& read_failed)
{
    length = 0;
    read_failed = false;
    int fd = unlinked_temporary_file();
    if (fd < 0)
        return -1;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            read_failed = true;
        if (n <= 0)
            break;
        if (!write_all(fd, buffer, static_cast<std::size_t>(n))) {
            int error = errno;
            close(fd);
            errno = error;
            return -1;
        }
        length += n;
    }
    return fd;
}

bool directory_of(const char* path, char* out, std::size_t size)
{
    const char* slash = std::strrchr(path, '/');
    int n;
    if (slash == nullptr)
        n = std::snprintf(out, size, ".");
    else if (slash == path)
        n = std::snprintf(out, size, "/");
    else
        n = std::snprintf(out, size, "%.*s", static_cast<int>(slash - path), path);
    return n >= 0 && static_cast<std::size_t>(n) < size;
}

bool path_beside(const char* path, const char* name, char* out, std::size_t size)
{
    const char* slash = std::strrchr(path, '/');
    int n;
    if (slash == nullptr)
        n = std::snprintf(out, size, "%s", name);
    else
        n = std::snprintf(out, size, "%.*s/%s", static_cast<int>(slash - path), path, name);
    return n >= 0 && static_cast<std::size_t>(n) < size;
}

// The kernel raises the signal also for a write cut short when the reader
// leaves, so whatever this write raised is taken back before the mask is
// restored.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t length)
{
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

bool write_all(int fd, const char* data, std::size_t length, Sigpipe sigpipe)
{
    while (length > 0) {
        ssize_t n = sigpipe == Sigpipe::HELD ? write_without_sigpipe(fd, data, length)
                                             : write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}
