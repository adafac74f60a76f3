#include "base/files.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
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
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        close(fd);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        close(fd);
        return -1;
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
