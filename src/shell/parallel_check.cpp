// The worker pool of -j. The parent walks the command line with take_arguments,
// so each document is handed on with the settings in force at its place, and
// gives it to an idle worker (a fork made after the phrase list was loaded,
// kept for many documents). A worker checks the document with its standard
// output and error going to two temporary files, then sends both back on its
// result pipe as frames and says on the shared ready pipe that it is free. The
// parent reads only the pipe of the oldest document still out, so output comes
// in command-line order; a later document's frames wait in their worker's pipe,
// and a worker whose pipe is full waits too. Memory stays that of the workers
// and their pipes, whatever the size of the documents or of their output.
#include "shell/parallel_check.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/files.h"
#include "check/check_driver.h"
#include "config/document_settings.h"
#include "config/settings.h"
#include "report/report_file.h"
#include "ui/message_box.h"
#include "ui/output.h"

namespace {

constexpr int EXIT_TROUBLE = 2;
// Documents handed out per worker before the parent waits for the oldest one.
constexpr size_t DOCUMENTS_OUT_PER_WORKER = 64;
// The room asked for in each result pipe (the system may give less).
constexpr int RESULT_PIPE_SIZE = 1 << 20;
constexpr size_t NO_WORKER = SIZE_MAX;

enum FrameKind : uint32_t { FRAME_ERR = 1, FRAME_OUT = 2, FRAME_END = 3 };

// Each frame on a result pipe: its kind and then length bytes; the end of a
// document's frames carries the document's batch status in length.
struct FrameHead {
    uint32_t kind;
    uint32_t length;
};

// A document for a worker: the settings at its place, then path_length bytes of its path.
struct JobHead {
    Settings settings;
    uint32_t path_length;
};

struct Worker {
    pid_t pid;
    int jobs;      // the parent's end of the job pipe, -1 once closed
    int results;   // the parent's end of the result pipe, -1 once closed
    bool busy;     // a document was handed over and no ready came back yet
    bool ended;    // the process has ended and was waited for
    int end_code;  // its wait status
    size_t documents_out;
};

struct PendingDocument {
    size_t worker;
    std::string path;
    std::string told;    // faults of its project file, told before its own output
    bool wrote = false;  // some of its standard output has been passed on
};

struct ParallelRun {
    std::vector<Worker> workers;
    std::deque<PendingDocument> pending;  // in command-line order
    size_t running = 0;                   // workers not ended
    size_t limit = 1;
    int ready_read = -1;
    int ready_write = -1;
    pid_t parent = 0;
    int status = 0;
    void (*check)(const char* path) = nullptr;  // a document checked here, as one process does
    bool any_output = false;                    // a document's standard output has been passed on
    std::string told;                           // faults told while settling the next document
};

ParallelRun parallel_run;

// ---- reading and writing whole records ----

// Up to size bytes, going on after short reads and EINTR: how many came (fewer at the end).
size_t read_full(int fd, void* out, size_t size)
{
    auto* bytes = static_cast<char*>(out);
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got;
}

bool write_record(int fd, const void* data, size_t size)
{
    return write_all(fd, static_cast<const char*>(data), size, Sigpipe::HELD);
}

// ---- the worker ----

int temporary_file()
{
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0')
        dir = "/tmp";
    int fd = open(dir, O_TMPFILE | O_RDWR, 0600);
    if (fd >= 0)
        return fd;
    std::string name = std::string(dir) + "/tavrel-XXXXXX";
    fd = mkstemp(name.data());
    if (fd >= 0)
        unlink(name.c_str());
    return fd;
}

// What went to the captured stream fd, as frames of kind on results; then the stream is emptied.
bool send_captured(int fd, FrameKind kind, int results)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    static char buffer[65536];
    for (off_t at = 0; at < st.st_size;) {
        size_t want = static_cast<size_t>(st.st_size - at) < sizeof buffer
                          ? static_cast<size_t>(st.st_size - at)
                          : sizeof buffer;
        ssize_t n = pread(fd, buffer, want, at);
        if (n <= 0)
            return false;
        FrameHead head{kind, static_cast<uint32_t>(n)};
        if (!write_record(results, &head, sizeof head) ||
            !write_record(results, buffer, static_cast<size_t>(n)))
            return false;
        at += n;
    }
    return ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0;
}

// One document checked with the settings it came with; its batch status.
int check_job(const char* path)
{
    document_check = DocumentCheck{};
    check_document(path);
    int status = document_batch_status();
    std::fflush(stdout);
    std::fflush(stderr);
    if (!flush_report_output())
        status = EXIT_TROUBLE;
    return status;
}

// Standard input from /dev/null (the parent may be reading a list there), the
// two outputs into temporary files. False when they cannot be set up.
bool set_up_worker_streams()
{
    int null_fd = open("/dev/null", O_RDONLY);
    int out = temporary_file();
    int err = temporary_file();
    bool ok = null_fd >= 0 && out >= 0 && err >= 0 && dup2(null_fd, STDIN_FILENO) >= 0 &&
              dup2(out, STDOUT_FILENO) >= 0 && dup2(err, STDERR_FILENO) >= 0;
    for (int fd : {null_fd, out, err})
        if (fd > STDERR_FILENO)
            close(fd);
    return ok;
}

[[noreturn]] void run_worker(uint32_t index, int jobs, int results, int ready)
{
    // A worker never outlives the run that started it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parallel_run.parent || !set_up_worker_streams())
        _exit(3);
    std::string path;
    for (;;) {
        static JobHead head;
        if (read_full(jobs, &head, sizeof head) != sizeof head)
            _exit(0);
        path.resize(head.path_length);
        if (read_full(jobs, path.data(), head.path_length) != head.path_length)
            _exit(0);
        settings = head.settings;
        // Each document is a part of its own: the parent joins them.
        if (run_output->part_begin != nullptr)
            run_output->part_begin(false);
        FrameHead end{FRAME_END, static_cast<uint32_t>(check_job(path.c_str()))};
        if (!send_captured(STDERR_FILENO, FRAME_ERR, results) ||
            !send_captured(STDOUT_FILENO, FRAME_OUT, results) ||
            !write_record(results, &end, sizeof end) || !write_record(ready, &index, sizeof index))
            _exit(3);
    }
}

// ---- the parent ----

// What the parent holds for standard output written out, a failure told once
// as the end of a document's check tells it.
void flush_output() { finish_printing(); }

void close_fd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// A new worker, or NO_WORKER when none could be started.
size_t start_worker()
{
    ParallelRun& run = parallel_run;
    // What the parent holds unwritten must not be written again by the child.
    flush_output();
    std::fflush(stdout);
    std::fflush(stderr);
    int jobs[2];
    int results[2];
    if (pipe2(jobs, O_CLOEXEC) != 0)
        return NO_WORKER;
    if (pipe2(results, O_CLOEXEC) != 0) {
        close(jobs[0]);
        close(jobs[1]);
        return NO_WORKER;
    }
    fcntl(results[1], F_SETPIPE_SZ, RESULT_PIPE_SIZE);
    size_t index = run.workers.size();
    pid_t pid = fork();
    if (pid == 0) {
        close(jobs[1]);
        close(results[0]);
        close(run.ready_read);
        for (Worker& other : run.workers) {
            close_fd(other.jobs);
            close_fd(other.results);
        }
        run_worker(static_cast<uint32_t>(index), jobs[0], results[1], run.ready_write);
    }
    close(jobs[0]);
    close(results[1]);
    if (pid < 0) {
        close(jobs[1]);
        close(results[0]);
        return NO_WORKER;
    }
    run.workers.push_back(Worker{pid, jobs[1], results[0], false, false, 0, 0});
    ++run.running;
    return index;
}

void note_worker_end(Worker& worker, bool wait_for_it)
{
    if (worker.ended)
        return;
    int code = 0;
    pid_t got;
    do
        got = waitpid(worker.pid, &code, wait_for_it ? 0 : WNOHANG);
    while (got < 0 && errno == EINTR);
    if (got == 0)
        return;
    worker.ended = true;
    worker.end_code = code;
    close_fd(worker.jobs);
    --parallel_run.running;
}

void raise_status(int status)
{
    if (status > parallel_run.status)
        parallel_run.status = status;
}

// The oldest document is done: out of the list, its status counted.
void finish_oldest(int status)
{
    ParallelRun& run = parallel_run;
    Worker& worker = run.workers[run.pending.front().worker];
    --worker.documents_out;
    if (worker.ended && worker.documents_out == 0)
        close_fd(worker.results);
    run.pending.pop_front();
    raise_status(status);
    flush_output();
}

// The worker of the oldest document ended before sending all of it.
void fail_oldest()
{
    ParallelRun& run = parallel_run;
    Worker& worker = run.workers[run.pending.front().worker];
    note_worker_end(worker, true);
    char how[64];
    if (WIFSIGNALED(worker.end_code))
        std::snprintf(how, sizeof how, "(its worker ended by signal %d)",
                      WTERMSIG(worker.end_code));
    else
        std::snprintf(how, sizeof how, "(its worker ended with status %d)",
                      WEXITSTATUS(worker.end_code));
    flush_output();
    const char* lines[4] = {"Error checking", run.pending.front().path.c_str(), how, ""};
    message_to_stderr("Noted", lines);
    finish_oldest(EXIT_TROUBLE);
}

// Before the oldest document's first standard output: the output's separator
// when an earlier document wrote some.
void begin_output_part()
{
    ParallelRun& run = parallel_run;
    PendingDocument& oldest = run.pending.front();
    if (oldest.wrote)
        return;
    oldest.wrote = true;
    const char* separator = run_output->part_separator;
    if (separator != nullptr && run.any_output)
        stdout_pass_on(separator, std::strlen(separator));
    run.any_output = true;
}

// length bytes of a frame from fd on to standard output or error.
bool pass_frame(int fd, const FrameHead& head)
{
    static char buffer[65536];
    for (uint32_t left = head.length; left > 0;) {
        size_t want = left < sizeof buffer ? left : sizeof buffer;
        if (read_full(fd, buffer, want) != want)
            return false;
        if (head.kind == FRAME_OUT) {
            begin_output_part();
            stdout_pass_on(buffer, want);
        } else {
            flush_output();
            write_all(STDERR_FILENO, buffer, want);
        }
        left -= static_cast<uint32_t>(want);
    }
    return true;
}

// One frame of the oldest document, or its failure; first what was told of its settings.
void take_oldest_frame()
{
    std::string& told = parallel_run.pending.front().told;
    if (!told.empty()) {
        flush_output();
        write_all(STDERR_FILENO, told.data(), told.size());
        told.clear();
    }
    int fd = parallel_run.workers[parallel_run.pending.front().worker].results;
    FrameHead head;
    if (fd < 0 || read_full(fd, &head, sizeof head) != sizeof head) {
        fail_oldest();
    } else if (head.kind == FRAME_END) {
        finish_oldest(static_cast<int>(head.length));
    } else if (!pass_frame(fd, head)) {
        fail_oldest();
    }
}

void take_ready()
{
    uint32_t index;
    if (read_full(parallel_run.ready_read, &index, sizeof index) == sizeof index &&
        index < parallel_run.workers.size())
        parallel_run.workers[index].busy = false;
}

// Wait for something to happen and act on it: a frame of the oldest document,
// a worker that is free, a worker that ended.
void serve_once()
{
    ParallelRun& run = parallel_run;
    std::vector<pollfd> fds;
    fds.push_back(pollfd{run.ready_read, POLLIN, 0});
    size_t oldest = run.pending.empty() ? NO_WORKER : run.pending.front().worker;
    std::vector<size_t> polled;
    for (size_t i = 0; i < run.workers.size(); ++i) {
        const Worker& worker = run.workers[i];
        bool watch_end = !worker.ended && worker.results >= 0;
        if (i != oldest && !watch_end)
            continue;
        // Only the oldest document's pipe is read; the others are watched for their end.
        fds.push_back(pollfd{worker.results, static_cast<short>(i == oldest ? POLLIN : 0), 0});
        polled.push_back(i);
    }
    if (poll(fds.data(), fds.size(), -1) < 0)
        return;
    if (fds[0].revents != 0)
        take_ready();
    for (size_t k = 0; k < polled.size(); ++k) {
        short events = fds[k + 1].revents;
        if (events == 0)
            continue;
        if (polled[k] == oldest) {
            take_oldest_frame();
        } else if (events & (POLLHUP | POLLERR)) {
            note_worker_end(run.workers[polled[k]], true);
        }
    }
}

// A worker that can take a document now, started if need be; NO_WORKER when
// none can be had (no worker runs and none could be started).
size_t free_worker()
{
    ParallelRun& run = parallel_run;
    for (;;) {
        if (run.limit == 0)
            return NO_WORKER;
        if (run.pending.size() < run.limit * DOCUMENTS_OUT_PER_WORKER) {
            for (size_t i = 0; i < run.workers.size(); ++i)
                if (!run.workers[i].ended && !run.workers[i].busy)
                    return i;
            if (run.running < run.limit) {
                size_t started = start_worker();
                if (started != NO_WORKER)
                    return started;
                // No more processes to be had: go on with those there are.
                run.limit = run.running;
                if (run.running == 0)
                    return NO_WORKER;
            }
        }
        serve_once();
    }
}

// The check in the parent itself, once every earlier document is out.
void check_here(const char* path)
{
    while (!parallel_run.pending.empty())
        serve_once();
    document_check = DocumentCheck{};
    if (run_output->part_begin != nullptr)
        run_output->part_begin(parallel_run.any_output);
    parallel_run.check(path);
    if (run_output->part_wrote != nullptr && run_output->part_wrote())
        parallel_run.any_output = true;
    raise_status(document_batch_status());
}

// A fault of a project file, kept to be told in the document's turn.
void keep_told(const char* message)
{
    parallel_run.told.append("tavrel: ").append(message).append("\n");
}

void hand_out_document(const char* path)
{
    ParallelRun& run = parallel_run;
    // Standard input is the parent's: a worker reads /dev/null.
    size_t index = std::strcmp(path, "-") == 0 ? NO_WORKER : free_worker();
    if (index == NO_WORKER) {
        check_here(path);
        return;
    }
    // The worker checks with the settings of the document's own folder.
    run.told.clear();
    load_document_settings(path, keep_told);
    Worker& worker = run.workers[index];
    static JobHead head;
    head.settings = settings;
    head.path_length = static_cast<uint32_t>(std::strlen(path));
    // A worker that has gone meanwhile shows as a failed document in its turn.
    if (write_record(worker.jobs, &head, sizeof head))
        write_record(worker.jobs, path, head.path_length);
    worker.busy = true;
    ++worker.documents_out;
    run.pending.push_back(PendingDocument{index, path, run.told});
}

// Every document out, every worker told to stop and waited for.
void finish_workers()
{
    ParallelRun& run = parallel_run;
    while (!run.pending.empty())
        serve_once();
    for (Worker& worker : run.workers) {
        close_fd(worker.jobs);
        note_worker_end(worker, true);
        close_fd(worker.results);
    }
    close_fd(run.ready_read);
    close_fd(run.ready_write);
}

}  // namespace

int usable_cores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

ArgumentsTaken take_arguments_in_parallel(int argc, char** argv, int jobs,
                                          void (*check)(const char* path))
{
    ParallelRun& run = parallel_run;
    run = ParallelRun{};
    run.check = check;
    run.limit = static_cast<size_t>(jobs > 0 ? jobs : usable_cores());
    run.parent = getpid();
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) == 0) {
        run.ready_read = ready[0];
        run.ready_write = ready[1];
    } else {
        run.limit = 0;  // every document is checked here
    }
    // The workers write for the terminal if standard output is one.
    settle_stdout_kind();
    ArgumentsTaken taken = take_arguments(argc, argv, hand_out_document);
    finish_workers();
    if (run.status > taken.status)
        taken.status = run.status;
    return taken;
}
