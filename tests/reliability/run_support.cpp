// Running programs for the reliability tests (fork and exec, no shell, a pinned
// environment, a deadline), tmpfs mounts made for one test, and counts in text.
#include "run_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

// Runs a child process in one of two ways and builds the conditions it is tested under. Both
// launchers turn argv and the options into one block of strings and pointers, fork, and let a
// shared child routine apply the options before exec. The waiting launcher then gathers output
// until both streams end or time runs out, while the background one returns a pid that must be
// reaped later. The disk and file flag helpers change the real system, so they report failure for
// a test to skip on, and their effects must be undone.
const char* const RUN_PATH = "/usr/local/bin:/usr/bin:/bin";

namespace {

// Without a home, no HOME entry is passed at all. The caller's entries are appended last and do
// not remove an earlier entry of the same name.
std::vector<std::string> environment_for(const RunOptions& options)
{
    std::vector<std::string> env = {std::string("PATH=") + RUN_PATH, "LC_ALL=C.UTF-8"};
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(keep))
            env.push_back(std::string(keep) + "=" + value);
    }
    if (!options.home.empty()) {
        env.push_back("HOME=" + options.home);
        env.push_back("XDG_CONFIG_HOME=" + options.home + "/.config");
    }
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    return env;
}

// In the child: everything set up, then exec; only async-signal-safe calls after fork.
[[noreturn]] void exec_child(char* const* argv, char* const* envp, const RunOptions& options,
                             int out_fd, int err_fd)
{
    // Non-blocking open keeps a FIFO without a writer from hanging the child; the flag is then
    // cleared so that the program gets ordinary blocking reads. The path is resolved before chdir,
    // so a relative one starts from the test's own directory.
    int in = open(options.input.c_str(), O_RDONLY | O_NONBLOCK);
    if (in >= 0) {
        int flags = fcntl(in, F_GETFL);
        fcntl(in, F_SETFL, flags & ~O_NONBLOCK);
        dup2(in, 0);
    }
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
    // Ignored signals stay ignored across exec, so the defaults are restored here; with them, a
    // broken pipe or a write past the size limit kills the program.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (options.file_size_limit >= 0) {
        rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                        static_cast<rlim_t>(options.file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0)
        _exit(126);
    // The user id goes last: once it is dropped, the process may no longer change its groups.
    // Entering the directory comes earlier, while the original rights still hold.
    if (options.as_nobody &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(126);
    execvpe(argv[0], argv, envp);
    _exit(127);
}

// The pointer arrays point into the strings beside them, so the object must stay in place, with
// its strings unchanged, until exec.
struct Prepared {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

// Runs before fork so that the child need not build strings. Both string vectors are complete
// before any pointer is taken, since later growth could move the text.
void prepare(Prepared& p, const std::vector<std::string>& argv, const RunOptions& options)
{
    p.args = argv;
    p.env = environment_for(options);
    for (std::string& a : p.args)
        p.argv.push_back(a.data());
    p.argv.push_back(nullptr);
    for (std::string& e : p.env)
        p.envp.push_back(e.data());
    p.envp.push_back(nullptr);
}

// Replace the output pipe by a pseudo-terminal: [0] its master, [1] its raw slave.
bool open_terminal_output(int ends[2])
{
    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0)
        return false;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // The pipe is given up only after openpty succeeded; on failure the caller still owns both
    // original ends and closes them.
    close(ends[0]);
    close(ends[1]);
    ends[0] = master;
    ends[1] = slave;
    return true;
}

// Exit code 3 gives 3, and death by SIGTERM (15) gives 128 + 15 = 143.
int status_of(int raw)
{
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

}  // namespace

RunResult run_program(const std::vector<std::string>& argv, const RunOptions& options)
{
    RunResult result;
    Prepared p;
    prepare(p, argv, options);
    int out_pipe[2];
    int err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0)
        return result;
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return result;
    }
    if (options.output_terminal && !open_terminal_output(out_pipe)) {
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        return result;
    }
    int out_fd = out_pipe[1];
    int file_fd = -1;
    if (!options.output.empty()) {
        // Opened in the parent, so a relative path does not depend on options.directory. The
        // captured pipe then has no writer and ends at once, leaving result.out empty.
        file_fd = open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file_fd < 0)
            file_fd = open(options.output.c_str(), O_WRONLY | O_CLOEXEC);  // a device
        if (file_fd >= 0)
            out_fd = file_fd;
    }
    pid_t pid = fork();
    if (pid == 0)
        exec_child(p.argv.data(), p.envp.data(), options, out_fd, err_pipe[1]);
    // The parent must drop its write ends, or the reads below would never see the end of output.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (file_fd >= 0)
        close(file_fd);
    if (pid < 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        return result;
    }
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
    // Both streams are polled together, because a child blocked on a full stderr pipe would never
    // finish its stdout.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    char buffer[65536];
    while (open_count > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        int n = poll(fds, 2, static_cast<int>(left));
        // After an interrupted poll the revents are not fresh, and reading on them could block.
        if (n < 0 && errno == EINTR)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {  // a terminal's end reads as EIO
                close(fds[i].fd);
                // poll skips negative descriptors, so the other stream can go on alone.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0)
            close(f.fd);
    int raw = 0;
    // Reaps the child even after the deadline kill, which normally gives status 128 + 9 = 137.
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    result.status = status_of(raw);
    return result;
}

// The time limit and the terminal option have no effect here; the caller ends the wait through
// wait_program.
pid_t start_program(const std::vector<std::string>& argv, const RunOptions& options)
{
    Prepared p;
    prepare(p, argv, options);
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int out_fd = null_fd;
    if (!options.output.empty())
        out_fd = open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = fork();
    if (pid == 0)
        exec_child(p.argv.data(), p.envp.data(), options, out_fd, null_fd);
    if (out_fd != null_fd)
        close(out_fd);
    close(null_fd);
    return pid;
}

// Waits without a deadline. A pid that was already reaped gives -1.
int wait_program(pid_t pid)
{
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status_of(raw);
}

bool have_run_program(const std::string& name) { return have_program(name, RUN_PATH); }

SmallDisk::SmallDisk(const std::string& mount_point, const std::string& size, bool read_only)
    : point_(mount_point)
{
    // The result is ignored because the directory may already exist; if it is missing, the mount
    // fails and reports why.
    mkdir(point_.c_str(), 0755);
    std::string data = "size=" + size + ",mode=0755";
    if (mount("tmpfs", point_.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, data.c_str()) != 0) {
        why_ = "cannot mount a tmpfs here (" + std::string(std::strerror(errno)) +
               "): the test needs root and mount rights";
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk()
{
    // A lazy unmount succeeds even while some process still has a file open there.
    if (mounted_)
        umount2(point_.c_str(), MNT_DETACH);
}

bool SmallDisk::fill(size_t room) const
{
    std::string filler = point_ + "/filler";
    int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    char block[4096] = {};
    // If 65536 bytes fit and room is 8192, the filler is cut to 57344. Space comes back in whole
    // pages, so a very small room may free nothing; a room larger than the filler returns false.
    while (write(fd, block, sizeof block) > 0) {
    }
    // Give back room: a smaller filler keeps exactly the rest in use.
    off_t full = lseek(fd, 0, SEEK_END);
    bool ok =
        full >= static_cast<off_t>(room) && ftruncate(fd, full - static_cast<off_t>(room)) == 0;
    close(fd);
    return ok;
}

bool SmallDisk::remount(bool read_only) const
{
    // Going read-only fails while a file on the disk is open for writing.
    return mount("tmpfs", point_.c_str(), "tmpfs", MS_REMOUNT | (read_only ? MS_RDONLY : 0),
                 nullptr) == 0;
}

// While the flag is on, a directory accepts no new or removed entries, so clear it before the
// directory is cleaned up.
std::string set_immutable(const std::string& path, bool on)
{
    if (!have_run_program("chattr"))
        return "chattr is not installed";
    RunResult r = run_program({"chattr", on ? "+i" : "-i", path});
    if (r.status != 0)
        return "chattr " + std::string(on ? "+i" : "-i") + " failed here: " + r.err;
    return "";
}

// The search resumes after each match, so "aa" is counted twice in "aaaa".
int count_of(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

// Only the first marker counts, and only spaces may stand before the digits: after "contains",
// "contains 12 words" gives 12 and "contains no words" gives -1. A minus sign is refused too, so
// -1 always means no number.
long number_after(const std::string& text, const std::string& marker)
{
    size_t at = text.find(marker);
    if (at == std::string::npos)
        return -1;
    at += marker.size();
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at >= text.size() || text[at] < '0' || text[at] > '9')
        return -1;
    return std::strtol(text.c_str() + at, nullptr, 10);
}
