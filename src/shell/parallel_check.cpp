// The worker pool of -j. The parent walks the command line with take_arguments,
// so each document is handed on with the settings in force at its place, and
// gives it to a worker (a fork made after the phrase list was loaded, kept for
// many documents) whose queue has room: a few documents wait in each worker's
// job pipe, so a worker goes from one to the next without waiting for the
// parent. The settings go with a document only when they differ from those the
// worker had last. A worker holds its standard output in memory and sends it on
// its result pipe as frames, with what went to its standard error (a temporary
// file) before it; output past a bound goes out while the check goes on. After
// each document it says on the shared ready pipe that it is done with one. The
// parent reads only the pipe of the oldest document still out, a buffer at a
// time, so output comes in command-line order; a later document's frames wait in
// their worker's pipe, and a worker whose pipe is full waits too. Memory stays
// that of the workers, their pipes and buffers, whatever the size of the
// documents or of their output.
#include "shell/parallel_check.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "check/check_driver.h"
#include "check/document_parts.h"
#include "config/document_settings.h"
#include "config/settings.h"
#include "markup/markup_kind.h"
#include "report/problem_place.h"
#include "report/report_file.h"
#include "ui/message_box.h"
#include "ui/output.h"

namespace {

constexpr int EXIT_TROUBLE = 2;
// Documents handed out per worker before the parent waits for the oldest one.
constexpr size_t DOCUMENTS_OUT_PER_WORKER = 64;
// Documents waiting in a worker's job pipe, at most.
constexpr size_t QUEUE_DEPTH = 16;
// Documents handed to one worker in a row, their jobs written at once: fewer
// writes and wake-ups for the parent, and one read takes the results of many.
constexpr size_t STREAK = 8;
// The room asked for in each result pipe and each job pipe (the system may give less).
constexpr int RESULT_PIPE_SIZE = 1 << 20;
constexpr int JOB_PIPE_SIZE = 1 << 18;
// A worker's standard output held in memory before it goes to the result pipe.
constexpr size_t HELD_OUTPUT_BOUND = 1 << 16;
// What the parent reads from a result pipe at a time.
constexpr size_t INBOX_SIZE = 1 << 16;
constexpr size_t NO_WORKER = SIZE_MAX;

// A frame of standard error, of standard output, of the text that leads a
// document's output (written only when nothing of the document came before),
// of a part's totals, and the end of a document's frames.
enum FrameKind : uint32_t {
    FRAME_ERR = 1,
    FRAME_OUT = 2,
    FRAME_END = 3,
    FRAME_LEAD = 4,
    FRAME_TOTALS = 5,
    FRAME_SPILLED = 6,
    FRAME_DROPPED = 7,  // the parent's own: a lead it does not write
};

// Frames that found the result pipe full go to the worker's spill file, and
// a FRAME_SPILLED frame in the pipe, with this as its payload, says where:
// the frames are taken from there in their turn, so a worker never waits for
// the parent to reach its document.
struct SpilledFrames {
    int64_t offset;
    int64_t length;
};

// Each frame on a result pipe: its kind and then length bytes; the end of a
// document's frames carries the document's batch status in length.
struct FrameHead {
    uint32_t kind;
    uint32_t length;
};

// A document for a worker: with_settings then a Settings record (else the
// worker's last ones hold), then path_length bytes of its path. A part of a
// document names its stretch and where its slots are: part_count is 0 for a
// whole document.
struct JobHead {
    uint32_t path_length;
    uint32_t with_settings;
    DocumentPart part;
    uint32_t first_slot;  // the document's first slot of line counts
    uint32_t part_index;
    uint32_t part_count;
};

// What the processes of a run share about the parts of the documents checked
// in parts, one slot a part: its stretch, and the count of its lines plus one
// once someone has counted them (0 before). The parent fills the stretches
// before it hands the parts out; whoever checks a part counts its own
// stretch and any before it not yet counted, so the places of its problems
// are those of the whole document, without waiting for anyone.
struct LineSlot {
    DocumentPart stretch;
    std::atomic<uint64_t> lines_plus_one;
};

// Result bytes read from a worker and not yet passed on.
struct Inbox {
    std::vector<char> bytes;
    size_t at = 0;
    size_t fill = 0;
    bool ended = false;     // the pipe gave its end (or an error)
    bool in_frame = false;  // at is inside the payload of a frame
    uint32_t frame_kind = 0;
    uint32_t frame_left = 0;
};

struct Worker {
    pid_t pid;
    int jobs;  // the parent's end of the job pipe, -1 once closed
    // The reading end of the job pipe, kept open here while the worker lives:
    // a job written after the worker has gone then fills the pipe (never past
    // its room) rather than raising SIGPIPE, so the writes need no masking.
    int job_reader;
    int results;                      // the parent's end of the result pipe, -1 once closed
    int spill;                        // the worker's spill file, -1 when there is none
    int64_t spill_taken_from;         // where its frames taken and not yet given back begin
    bool ended;                       // the process has ended and was waited for
    int end_code;                     // its wait status
    size_t documents_out;             // handed over, results not all taken
    size_t queued;                    // handed over, not yet said done on the ready pipe
    size_t job_room;                  // the job pipe's size
    size_t job_bytes;                 // bytes of the queued documents' job records
    std::deque<size_t> record_sizes;  // those records' sizes, oldest first
    std::string unsent;               // job records of the streak, not yet written
    bool settings_sent;
    Settings sent;  // the settings the worker has last
    Inbox inbox;
};

struct PendingDocument {
    size_t worker = 0;
    std::string path;
    std::string told;    // faults of its project file, told before its own output
    bool wrote = false;  // some of its standard output has been passed on
    // A part of a document checked in parts (part_count 0 for a whole one):
    // its stretch, and the document's settings, for joining its totals and for
    // the end of the check.
    uint32_t part_index = 0;
    uint32_t part_count = 0;
    uint32_t first_slot = 0;
    DocumentPart part{0, INT64_MAX};
    std::shared_ptr<const Settings> settings;
    std::string totals;  // the bytes of its totals frame
};

// The document checked in parts whose parts are being taken, in order.
struct PartsTaken {
    PartTotals whole;
    bool wrote;  // some part wrote to standard output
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
    // Documents of at least twice this many bytes are checked in parts of at
    // least this many; 0 never.
    int64_t part_bytes = 0;
    size_t documents_handed_out = 0;   // to workers, this one included
    size_t streak_worker = NO_WORKER;  // the worker the last documents went to
    size_t streak = 0;                 // how many in a row
    LineSlot* slots = nullptr;         // shared with the workers
    size_t slot_count = 0;
    size_t next_slot = 0;
    PartsTaken parts_taken{};
    // The next part of a document waits for a worker to come free: handing it
    // out comes before passing on output.
    bool part_wanted = false;
    // What serve_once waits on and for which workers, kept from wait to wait.
    std::vector<pollfd> poll_fds;
    std::vector<size_t> polled;
};

ParallelRun parallel_run;

// ---- reading and writing whole records ----

// A job record into a job pipe whose reading end the parent holds (no SIGPIPE).
bool write_record(int fd, const void* data, size_t size)
{
    return write_all(fd, static_cast<const char*>(data), size);
}

// ---- the worker ----

struct WorkerOutput {
    int results = -1;
    int spill = -1;         // the spill file, shared with the parent
    int64_t spill_end = 0;  // where the next spilled frames go
    size_t pipe_room = 0;   // the result pipe's size
    std::string held;       // frames not yet sent
    size_t frame_at = 0;
    bool frame_open = false;  // the last frame of held is an output frame still growing
};

WorkerOutput worker_output;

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

void hold_frame_head(uint32_t kind, uint32_t length)
{
    FrameHead head{kind, length};
    worker_output.held.append(reinterpret_cast<const char*>(&head), sizeof head);
}

// What went to standard error (a temporary file) since the last time, as
// frames on the result pipe; then the file is emptied.
bool send_captured_errors()
{
    off_t size = lseek(STDERR_FILENO, 0, SEEK_CUR);
    if (size <= 0)
        return size == 0;
    static char buffer[65536];
    for (off_t at = 0; at < size;) {
        size_t want = static_cast<size_t>(size - at) < sizeof buffer
                          ? static_cast<size_t>(size - at)
                          : sizeof buffer;
        ssize_t n = pread(STDERR_FILENO, buffer, want, at);
        if (n <= 0)
            return false;
        FrameHead head{FRAME_ERR, static_cast<uint32_t>(n)};
        if (!write_all(worker_output.results, reinterpret_cast<const char*>(&head), sizeof head) ||
            !write_all(worker_output.results, buffer, static_cast<size_t>(n)))
            return false;
        at += n;
    }
    return ftruncate(STDERR_FILENO, 0) == 0 && lseek(STDERR_FILENO, 0, SEEK_SET) == 0;
}

// Frames held of at least this many bytes are spilled when the result pipe
// has no room for them; smaller ones are written (and wait, if need be).
constexpr size_t SPILL_FROM = 16384;
// The room in the result pipe that large frames leave free, for the notes of
// where frames were spilled.
constexpr size_t SPILL_NOTE_ROOM = 65536;

// Whether the result pipe has room for length more bytes now.
bool pipe_has_room(size_t length)
{
    int queued = 0;
    if (ioctl(worker_output.results, FIONREAD, &queued) != 0)
        return true;
    return static_cast<size_t>(queued) + length <= worker_output.pipe_room;
}

// The frames into the pipe, or into the spill file (and where they are into
// the pipe) when they are large and the pipe is full.
bool send_frames(const char* bytes, size_t length)
{
    WorkerOutput& w = worker_output;
    if (length < SPILL_FROM || w.spill < 0 || pipe_has_room(length + SPILL_NOTE_ROOM))
        return write_all(w.results, bytes, length);
    for (size_t done = 0; done < length;) {
        ssize_t n =
            pwrite(w.spill, bytes + done, length - done, w.spill_end + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return write_all(w.results, bytes, length);
        done += static_cast<size_t>(n);
    }
    SpilledFrames where{w.spill_end, static_cast<int64_t>(length)};
    w.spill_end += static_cast<int64_t>(length);
    FrameHead head{FRAME_SPILLED, sizeof where};
    char frame[sizeof head + sizeof where];
    std::memcpy(frame, &head, sizeof head);
    std::memcpy(frame + sizeof head, &where, sizeof where);
    return write_all(w.results, frame, sizeof frame);
}

// What is held goes out, after what went to standard error meanwhile.
bool send_held()
{
    WorkerOutput& w = worker_output;
    bool ok = send_captured_errors() && send_frames(w.held.data(), w.held.size());
    w.held.clear();
    w.frame_open = false;
    return ok;
}

// The batch output's sink in a worker: the bytes into the open output frame.
bool hold_output(const char* bytes, size_t length)
{
    WorkerOutput& w = worker_output;
    if (!w.frame_open) {
        w.frame_at = w.held.size();
        hold_frame_head(FRAME_OUT, 0);
        w.frame_open = true;
    }
    w.held.append(bytes, length);
    FrameHead head{FRAME_OUT, static_cast<uint32_t>(w.held.size() - w.frame_at - sizeof head)};
    std::memcpy(w.held.data() + w.frame_at, &head, sizeof head);
    return w.held.size() < HELD_OUTPUT_BOUND || send_held();
}

// The text that leads a document's output, in a frame of its own.
bool hold_lead(const char* bytes, size_t length)
{
    WorkerOutput& w = worker_output;
    w.frame_open = false;
    hold_frame_head(FRAME_LEAD, static_cast<uint32_t>(length));
    w.held.append(bytes, length);
    return w.held.size() < HELD_OUTPUT_BOUND || send_held();
}

// The part of a document the worker is checking.
struct PartJob {
    uint32_t first_slot;
    uint32_t index;
    uint32_t count;
};

PartJob part_job;

// The lines of a slot's stretch: as counted by another, or counted now.
bool slot_lines(LineSlot& slot, uint64_t& lines)
{
    uint64_t known = slot.lines_plus_one.load(std::memory_order_acquire);
    if (known != 0) {
        lines = known - 1;
        return true;
    }
    if (!count_lines_between(slot.stretch.from, slot.stretch.to, lines))
        return false;
    slot.lines_plus_one.store(lines + 1, std::memory_order_release);
    return true;
}

// The lines before the part's stretch. Its own stretch is counted first, for
// the parts after it; the ones before are looked at from the nearest back,
// which their own workers have most likely counted meanwhile.
bool lines_before_part(uint64_t& lines)
{
    LineSlot* slots = parallel_run.slots + part_job.first_slot;
    uint64_t own = 0;
    if (part_job.index + 1 < part_job.count)
        slot_lines(slots[part_job.index], own);
    lines = 0;
    for (uint32_t j = part_job.index; j-- > 0;) {
        uint64_t counted = 0;
        if (!slot_lines(slots[j], counted))
            return false;
        lines += counted;
    }
    return true;
}

// One part of a document checked: its output, then its totals in a frame.
void check_part_job(const char* path, const JobHead& head)
{
    part_job = PartJob{head.first_slot, head.part_index, head.part_count};
    PartTotals totals;
    check_document_part(path, head.part, lines_before_part, totals);
    std::fflush(stderr);
    flush_report_output();
    worker_output.frame_open = false;
    hold_frame_head(FRAME_TOTALS, sizeof totals);
    worker_output.held.append(reinterpret_cast<const char*>(&totals), sizeof totals);
}

// One document checked with the settings it came with; its batch status.
int check_job(const char* path)
{
    document_check = DocumentCheck{};
    check_document(path);
    int status = document_batch_status();
    std::fflush(stderr);
    if (!flush_report_output())
        status = EXIT_TROUBLE;
    return status;
}

// Standard input and output from and to /dev/null (the parent may be reading
// a list on its standard input; the output is held in memory), standard error
// into a temporary file. False when they cannot be set up.
bool set_up_worker_streams()
{
    int null_in = open("/dev/null", O_RDONLY);
    int null_out = open("/dev/null", O_WRONLY);
    int err = temporary_file();
    bool ok = null_in >= 0 && null_out >= 0 && err >= 0 && dup2(null_in, STDIN_FILENO) >= 0 &&
              dup2(null_out, STDOUT_FILENO) >= 0 && dup2(err, STDERR_FILENO) >= 0;
    for (int fd : {null_in, null_out, err})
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
    std::FILE* job_stream = fdopen(jobs, "r");
    if (job_stream == nullptr)
        _exit(3);
    static char job_buffer[65536];
    setvbuf(job_stream, job_buffer, _IOFBF, sizeof job_buffer);
    worker_output.results = results;
    int room = fcntl(results, F_GETPIPE_SZ);
    worker_output.pipe_room = room > 0 ? static_cast<size_t>(room) : 4096;
    worker_output.held.reserve(2 * HELD_OUTPUT_BOUND);
    set_stdout_sink(hold_output);
    set_stdout_lead_sink(hold_lead);
    static Settings given;
    given = settings;
    std::string path;
    for (;;) {
        JobHead head;
        if (std::fread(&head, sizeof head, 1, job_stream) != 1)
            _exit(0);
        if (head.with_settings != 0 && std::fread(&given, sizeof given, 1, job_stream) != 1)
            _exit(0);
        path.resize(head.path_length);
        if (head.path_length > 0 && std::fread(path.data(), head.path_length, 1, job_stream) != 1)
            _exit(0);
        settings = given;
        // Each document is a part of its own: the parent joins them.
        if (run_output->part_begin != nullptr)
            run_output->part_begin(false);
        int status = 0;
        if (head.part_count > 0)
            check_part_job(path.c_str(), head);
        else
            status = check_job(path.c_str());
        worker_output.frame_open = false;
        hold_frame_head(FRAME_END, static_cast<uint32_t>(status));
        if (!send_held() || !write_all(ready, reinterpret_cast<const char*>(&index), sizeof index))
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
    // The spill file is made here, so that both ends have it; a worker without
    // one waits for room in its pipe instead.
    int spill = temporary_file();
    if (spill >= 0)
        fcntl(spill, F_SETFD, FD_CLOEXEC);
    fcntl(results[1], F_SETPIPE_SZ, RESULT_PIPE_SIZE);
    fcntl(jobs[1], F_SETPIPE_SZ, JOB_PIPE_SIZE);
    int job_room = fcntl(jobs[1], F_GETPIPE_SZ);
    size_t index = run.workers.size();
    pid_t pid = fork();
    if (pid == 0) {
        close(jobs[1]);
        close(results[0]);
        close(run.ready_read);
        for (Worker& other : run.workers) {
            close_fd(other.jobs);
            close_fd(other.job_reader);
            close_fd(other.results);
            close_fd(other.spill);
        }
        worker_output.spill = spill;
        run_worker(static_cast<uint32_t>(index), jobs[0], results[1], run.ready_write);
    }
    close(results[1]);
    if (pid < 0) {
        close(jobs[0]);
        close(jobs[1]);
        close(results[0]);
        close_fd(spill);
        return NO_WORKER;
    }
    run.workers.emplace_back();
    Worker& worker = run.workers.back();
    worker.pid = pid;
    worker.jobs = jobs[1];
    worker.job_reader = jobs[0];
    worker.results = results[0];
    worker.spill = spill;
    worker.spill_taken_from = 0;
    worker.ended = false;
    worker.end_code = 0;
    worker.documents_out = 0;
    worker.queued = 0;
    worker.job_room = job_room > 0 ? static_cast<size_t>(job_room) : 4096;
    worker.job_bytes = 0;
    worker.settings_sent = false;
    worker.inbox.bytes.resize(INBOX_SIZE);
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
    close_fd(worker.job_reader);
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
}

// The end of the check of a document checked in parts, here, once its last
// part is in: the balance and the summary from the parts' totals joined.
void finish_document_here(const std::string& path, uint32_t first_slot, uint32_t count)
{
    ParallelRun& run = parallel_run;
    if (run_output->part_begin != nullptr)
        run_output->part_begin(run.any_output);
    // The stretches' line counts, as far as the parts gave them.
    LineStart starts[DOCUMENT_PARTS_MAX];
    int known = 0;
    uint64_t line = 1;
    for (uint32_t k = 0; k + 1 < count; ++k) {
        uint64_t counted = run.slots[first_slot + k].lines_plus_one.load(std::memory_order_acquire);
        if (counted == 0)
            break;
        line += counted - 1;
        starts[known++] = LineStart{run.slots[first_slot + k + 1].stretch.from, line};
    }
    finish_document_in_parts(path.c_str(), run.parts_taken.whole, run.parts_taken.wrote, starts,
                             known);
    if (run_output->part_wrote != nullptr && run_output->part_wrote())
        run.any_output = true;
    raise_status(document_batch_status());
    run.parts_taken = PartsTaken{};
}

// The oldest document is a part, done: its totals joined to those of the
// parts before it, and after the last part the end of the document's check.
void finish_oldest_part(const PartTotals& totals, int status)
{
    ParallelRun& run = parallel_run;
    PendingDocument& part = run.pending.front();
    Settings held = settings;
    settings = *part.settings;
    join_part_totals(part.path.c_str(), part.part, run.parts_taken.whole, totals);
    bool last = part.part_index + 1 == part.part_count;
    uint32_t first_slot = part.first_slot;
    uint32_t count = part.part_count;
    std::string path = std::move(part.path);
    finish_oldest(status);
    if (last)
        finish_document_here(path, first_slot, count);
    settings = held;
}

// The oldest part's totals from its frame; a frame of another size (which no
// worker sends) counts as a part whose bytes were cut short.
PartTotals oldest_part_totals()
{
    const std::string& bytes = parallel_run.pending.front().totals;
    PartTotals totals{};
    if (bytes.size() == sizeof totals)
        std::memcpy(&totals, bytes.data(), sizeof totals);
    else
        totals.read_failed = true;
    return totals;
}

// The end frame of the oldest document came, with its batch status: a part's
// totals are joined in, a whole document is done.
void finish_oldest_by_its_end(uint32_t status)
{
    if (parallel_run.pending.front().part_count > 0)
        finish_oldest_part(oldest_part_totals(), 0);
    else
        finish_oldest(static_cast<int>(status));
}

// The worker of the oldest document ended before sending all of it.
void fail_oldest()
{
    ParallelRun& run = parallel_run;
    Worker& worker = run.workers[run.pending.front().worker];
    note_worker_end(worker, true);
    worker.inbox.in_frame = false;
    worker.inbox.at = worker.inbox.fill = 0;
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
    if (run.pending.front().part_count == 0) {
        finish_oldest(EXIT_TROUBLE);
        return;
    }
    // The parts after it count for nothing; the document's end is still told.
    PartTotals lost{};
    lost.stopped = true;
    finish_oldest_part(lost, EXIT_TROUBLE);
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
    if (oldest.part_count > 0)
        run.parts_taken.wrote = true;
    const char* separator = run_output->part_separator;
    if (separator != nullptr && run.any_output)
        stdout_pass_on(separator, std::strlen(separator));
    run.any_output = true;
}

// More of a worker's results into its inbox, as much as has come and fits.
void fill_inbox(Worker& worker)
{
    Inbox& in = worker.inbox;
    if (in.at == in.fill) {
        in.at = in.fill = 0;
    } else if (in.at > 0) {
        std::memmove(in.bytes.data(), in.bytes.data() + in.at, in.fill - in.at);
        in.fill -= in.at;
        in.at = 0;
    }
    if (worker.results < 0) {
        in.ended = true;
        return;
    }
    ssize_t n;
    do
        n = read(worker.results, in.bytes.data() + in.fill, in.bytes.size() - in.fill);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        in.ended = true;
    else
        in.fill += static_cast<size_t>(n);
}

// Whether the text that leads the oldest document's output is written: only
// before anything else of its document.
bool lead_wanted()
{
    const PendingDocument& oldest = parallel_run.pending.front();
    return oldest.part_count > 0 ? !parallel_run.parts_taken.wrote : !oldest.wrote;
}

// How a frame of the oldest document is taken: a lead as output or not at all,
// and nothing of a part after one whose check stopped (or whose worker died),
// as the check of the whole document would have stopped there.
uint32_t frame_taken_as(uint32_t kind)
{
    const PendingDocument& oldest = parallel_run.pending.front();
    const PartTotals& before = parallel_run.parts_taken.whole;
    bool cut_off = oldest.part_count > 0 && (before.stopped || before.read_failed);
    if ((kind == FRAME_OUT || kind == FRAME_LEAD) && cut_off)
        return FRAME_DROPPED;
    if (kind == FRAME_LEAD)
        return lead_wanted() ? FRAME_OUT : FRAME_DROPPED;
    return kind;
}

void pass_bytes(uint32_t kind, const char* bytes, size_t length)
{
    switch (kind) {
    case FRAME_DROPPED: break;
    case FRAME_OUT:
        if (length > 0)
            begin_output_part();
        stdout_pass_on(bytes, length);
        break;
    case FRAME_TOTALS: parallel_run.pending.front().totals.append(bytes, length); break;
    default:
        flush_output();
        write_all(STDERR_FILENO, bytes, length);
        break;
    }
}
// How far the frames of an inbox took the oldest document.
enum class FramesTaken { DOCUMENT_DONE, NEED_MORE };

FramesTaken take_frames(Worker& worker, Inbox& in);

// The room of spilled frames taken, given back to the file system a few
// megabytes at a time (the spill file's length stays).
void give_back_spilled(Worker& worker, const SpilledFrames& taken)
{
    constexpr int64_t GIVE_BACK_FROM = 8 << 20;
    int64_t end = taken.offset + taken.length;
    if (end - worker.spill_taken_from < GIVE_BACK_FROM)
        return;
    fallocate(worker.spill, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, worker.spill_taken_from,
              end - worker.spill_taken_from);
    worker.spill_taken_from = end;
}

// Length bytes of the spill file from offset into out; false when they
// cannot be read.
bool read_spilled(const Worker& worker, int64_t offset, void* out, size_t length)
{
    char* to = static_cast<char*>(out);
    while (length > 0) {
        ssize_t n = pread(worker.spill, to, length, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        to += n;
        offset += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// The payload of one spilled frame, passed on as pass_bytes would pass it;
// standard output straight from the file.
bool pass_spilled(const Worker& worker, uint32_t kind, int64_t offset, uint32_t length)
{
    if (kind == FRAME_DROPPED || length == 0)
        return true;
    if (kind == FRAME_OUT) {
        begin_output_part();
        stdout_pass_on_file(worker.spill, offset, length);
        return true;
    }
    static std::string payload;
    payload.resize(length);
    if (!read_spilled(worker, offset, payload.data(), length))
        return false;
    pass_bytes(kind, payload.data(), length);
    return true;
}

// The frames a worker spilled, taken in their turn as if they had come
// through its pipe; then their room in the spill file is given back.
FramesTaken take_spilled(Worker& worker, const SpilledFrames& where)
{
    int64_t at = where.offset;
    int64_t end = where.offset + where.length;
    FramesTaken taken = FramesTaken::NEED_MORE;
    while (taken == FramesTaken::NEED_MORE && at + static_cast<int64_t>(sizeof(FrameHead)) <= end) {
        FrameHead head;
        if (!read_spilled(worker, at, &head, sizeof head))
            break;
        at += sizeof head;
        if (head.kind == FRAME_END) {
            finish_oldest_by_its_end(head.length);
            taken = FramesTaken::DOCUMENT_DONE;
            break;
        }
        if (!pass_spilled(worker, frame_taken_as(head.kind), at, head.length))
            break;
        at += head.length;
    }
    give_back_spilled(worker, where);
    return taken;
}

// The oldest document's frames as far as the inbox holds them, passed on.
FramesTaken take_frames(Worker& worker, Inbox& in)
{
    for (;;) {
        size_t have = in.fill - in.at;
        if (in.in_frame && have > 0) {
            size_t n = have < in.frame_left ? have : in.frame_left;
            pass_bytes(in.frame_kind, in.bytes.data() + in.at, n);
            in.at += n;
            in.frame_left -= static_cast<uint32_t>(n);
            in.in_frame = in.frame_left > 0;
            continue;
        }
        if (in.in_frame || have < sizeof(FrameHead))
            return FramesTaken::NEED_MORE;
        FrameHead head;
        std::memcpy(&head, in.bytes.data() + in.at, sizeof head);
        if (head.kind == FRAME_SPILLED) {
            SpilledFrames where;
            if (have < sizeof head + sizeof where)
                return FramesTaken::NEED_MORE;
            std::memcpy(&where, in.bytes.data() + in.at + sizeof head, sizeof where);
            in.at += sizeof head + sizeof where;
            if (take_spilled(worker, where) == FramesTaken::DOCUMENT_DONE)
                return FramesTaken::DOCUMENT_DONE;
            continue;
        }
        in.at += sizeof head;
        if (head.kind == FRAME_END) {
            finish_oldest_by_its_end(head.length);
            return FramesTaken::DOCUMENT_DONE;
        }
        // A lead is taken or dropped whole, however its bytes come in.
        in.frame_kind = frame_taken_as(head.kind);
        in.frame_left = head.length;
        in.in_frame = head.length > 0;
    }
}

// The oldest document's frames as far as its worker's inbox holds them: true
// when the document is done (or failed), false when more must be read.
bool take_oldest_frames()
{
    std::string& told = parallel_run.pending.front().told;
    if (!told.empty()) {
        flush_output();
        write_all(STDERR_FILENO, told.data(), told.size());
        told.clear();
    }
    Worker& worker = parallel_run.workers[parallel_run.pending.front().worker];
    if (take_frames(worker, worker.inbox) == FramesTaken::DOCUMENT_DONE)
        return true;
    if (!worker.inbox.ended)
        return false;
    fail_oldest();
    return true;
}

// The ready pipe's notes, as many as have come: each a document done by a worker.
void take_ready()
{
    uint32_t indexes[1024];
    ssize_t n;
    do
        n = read(parallel_run.ready_read, indexes, sizeof indexes);
    while (n < 0 && errno == EINTR);
    for (ssize_t k = 0; k < n / static_cast<ssize_t>(sizeof indexes[0]); ++k) {
        if (indexes[k] >= parallel_run.workers.size())
            continue;
        Worker& worker = parallel_run.workers[indexes[k]];
        if (worker.queued > 0) {
            --worker.queued;
            worker.job_bytes -= worker.record_sizes.front();
            worker.record_sizes.pop_front();
        }
    }
}

// The job records not yet written to the worker, written.
void send_unsent(Worker& worker)
{
    // A worker that has gone meanwhile shows as a failed document in its turn.
    if (!worker.unsent.empty() && worker.jobs >= 0)
        write_record(worker.jobs, worker.unsent.data(), worker.unsent.size());
    worker.unsent.clear();
}

// The job records of the streak written to its worker, and the streak ended.
void end_streak()
{
    ParallelRun& run = parallel_run;
    if (run.streak_worker != NO_WORKER)
        send_unsent(run.workers[run.streak_worker]);
    run.streak_worker = NO_WORKER;
    run.streak = 0;
}

// Whether a worker is idle, after the notes on the ready pipe that have
// come meanwhile are taken.
bool worker_came_free()
{
    ParallelRun& run = parallel_run;
    pollfd ready{run.ready_read, POLLIN, 0};
    if (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0)
        take_ready();
    for (const Worker& worker : run.workers)
        if (!worker.ended && worker.queued == 0)
            return true;
    return false;
}

// The documents at the front whose results are all in their inboxes, passed on.
void take_results()
{
    while (!parallel_run.pending.empty() && take_oldest_frames()) {
        // A worker waiting for the next part comes before the output of the
        // documents after this one.
        if (parallel_run.part_wanted && worker_came_free())
            return;
    }
}

// Wait for something to happen and act on it: results of the oldest document,
// workers that are done with documents, a worker that ended.
void serve_once()
{
    ParallelRun& run = parallel_run;
    end_streak();
    take_results();
    if (run.part_wanted && worker_came_free())
        return;
    std::vector<pollfd>& fds = run.poll_fds;
    std::vector<size_t>& polled = run.polled;
    fds.clear();
    polled.clear();
    fds.push_back(pollfd{run.ready_read, POLLIN, 0});
    size_t oldest = run.pending.empty() ? NO_WORKER : run.pending.front().worker;
    for (size_t i = 0; i < run.workers.size(); ++i) {
        const Worker& worker = run.workers[i];
        bool watch_end = !worker.ended && worker.results >= 0;
        if (i != oldest && !watch_end)
            continue;
        // Only the oldest document's pipe is read; the others are watched for their end.
        fds.push_back(pollfd{worker.results, static_cast<short>(i == oldest ? POLLIN : 0), 0});
        polled.push_back(i);
    }
    // Before waiting, what is held for standard output goes out.
    if (poll(fds.data(), fds.size(), 0) == 0) {
        flush_output();
        if (poll(fds.data(), fds.size(), -1) < 0)
            return;
    }
    if (fds[0].revents != 0)
        take_ready();
    for (size_t k = 0; k < polled.size(); ++k) {
        short events = fds[k + 1].revents;
        if (events == 0)
            continue;
        if (polled[k] == oldest) {
            fill_inbox(run.workers[oldest]);
            take_results();
        } else if (events & (POLLHUP | POLLERR)) {
            note_worker_end(run.workers[polled[k]], true);
        }
    }
}

// The most a job record for a path of path_length bytes takes.
size_t record_bound(size_t path_length) { return sizeof(JobHead) + sizeof(Settings) + path_length; }

// Whether a worker can take one more document now: it is idle, or its queue
// and its job pipe have room (so that writing the job never waits).
bool has_room(const Worker& worker, size_t path_length)
{
    if (worker.ended)
        return false;
    return worker.queued == 0 || (worker.queued < QUEUE_DEPTH &&
                                  worker.job_bytes + record_bound(path_length) <= worker.job_room);
}

// A new worker while the run may have one more; NO_WORKER when it may not,
// or when no process could be had (then the run goes on with those there are).
size_t another_worker()
{
    ParallelRun& run = parallel_run;
    if (run.running >= run.limit)
        return NO_WORKER;
    size_t started = start_worker();
    if (started == NO_WORKER)
        run.limit = run.running;
    return started;
}

// A worker that can take a document now, other than by the streak, started if
// need be; NO_WORKER when none can be had (no worker runs and none could be
// started).
size_t free_worker_anew(size_t path_length)
{
    ParallelRun& run = parallel_run;
    for (;;) {
        if (run.limit == 0)
            return NO_WORKER;
        if (run.pending.size() < run.limit * DOCUMENTS_OUT_PER_WORKER) {
            size_t best = NO_WORKER;
            for (size_t i = 0; i < run.workers.size(); ++i)
                if (has_room(run.workers[i], path_length) &&
                    (best == NO_WORKER || run.workers[i].queued < run.workers[best].queued))
                    best = i;
            if (best != NO_WORKER && run.workers[best].queued == 0)
                return best;
            size_t started = another_worker();
            if (started != NO_WORKER)
                return started;
            if (run.running == 0)
                return NO_WORKER;
            if (best != NO_WORKER)
                return best;
        }
        serve_once();
    }
}

// A worker that can take a document now: the streak's while it runs and has
// room, else one chosen anew; NO_WORKER when none can be had.
size_t free_worker(size_t path_length)
{
    ParallelRun& run = parallel_run;
    // No streak while workers may still be started: the first documents go
    // one to each.
    if (run.streak_worker != NO_WORKER && run.streak < STREAK && run.running >= run.limit &&
        run.pending.size() < run.limit * DOCUMENTS_OUT_PER_WORKER &&
        has_room(run.workers[run.streak_worker], path_length)) {
        ++run.streak;
        return run.streak_worker;
    }
    end_streak();
    size_t chosen = free_worker_anew(path_length);
    run.streak_worker = chosen;
    run.streak = 1;
    return chosen;
}

// The check in the parent itself, once every earlier document is out.
void check_here(const char* path)
{
    end_streak();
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

// The settings for the document at path (its folder's project file is looked
// for once while the documents stay in one folder).
void settle_document_settings(const char* path) { load_document_settings(path, keep_told); }

// The job record of the document (or part) for worker, with the settings if
// they differ from its last.
void send_job(Worker& worker, const PendingDocument& document)
{
    static std::string record;
    bool with_settings =
        !worker.settings_sent || std::memcmp(&worker.sent, &settings, sizeof settings) != 0;
    JobHead head{static_cast<uint32_t>(document.path.size()),
                 with_settings ? 1u : 0u,
                 document.part,
                 document.first_slot,
                 document.part_index,
                 document.part_count};
    record.assign(reinterpret_cast<const char*>(&head), sizeof head);
    if (with_settings) {
        record.append(reinterpret_cast<const char*>(&settings), sizeof settings);
        worker.sent = settings;
        worker.settings_sent = true;
    }
    record.append(document.path);
    worker.unsent.append(record);
    ++worker.queued;
    worker.job_bytes += record.size();
    worker.record_sizes.push_back(record.size());
    ++worker.documents_out;
}
// The parts the document at path is checked in: 1 unless it is plain text of
// at least twice the part size, and one of the run's first documents (as many
// as there are workers). A run of fewer documents than workers needs parts to
// keep its workers busy; a longer one keeps them busy with whole documents,
// and a tree of many pays no look at each one's size.
int plan_parts(const char* path, DocumentPart (&parts)[DOCUMENT_PARTS_MAX])
{
    ParallelRun& run = parallel_run;
    parts[0] = DocumentPart{0, INT64_MAX};
    struct stat st;
    if (run.part_bytes <= 0 || run.limit < 2 || run.slots == nullptr ||
        run.documents_handed_out > run.limit ||
        markup_kind_of(path, markup_setting()) != MARKUP_TEXT || stat(path, &st) != 0 ||
        !S_ISREG(st.st_mode) || st.st_size < 2 * run.part_bytes)
        return 1;
    return plan_document_parts(path, st.st_size, static_cast<int>(run.limit), run.part_bytes,
                               parts);
}

// Slots for count parts, each with its stretch and no lines counted: the
// first one's index. They follow the ones handed out last; a run of them never
// wraps round the end, and the slots of the documents still out are never
// reached (there are more slots than documents out, plus a document's parts,
// plus the slots a wrap leaves unused at the end).
uint32_t take_slots(const DocumentPart* parts, int count)
{
    ParallelRun& run = parallel_run;
    if (run.next_slot + static_cast<size_t>(count) > run.slot_count)
        run.next_slot = 0;
    size_t first = run.next_slot;
    for (int k = 0; k < count; ++k) {
        LineSlot& slot = run.slots[first + static_cast<size_t>(k)];
        slot.stretch = parts[k];
        slot.lines_plus_one.store(0, std::memory_order_release);
    }
    run.next_slot += static_cast<size_t>(count);
    return static_cast<uint32_t>(first);
}

// A worker with nothing queued, started if need be, for the next part of a
// document: the parts go out one at a time as workers come free, so that
// those that draw the lighter parts take more of them. NO_WORKER when none runs.
size_t idle_worker()
{
    ParallelRun& run = parallel_run;
    for (;;) {
        for (size_t i = 0; i < run.workers.size(); ++i)
            if (!run.workers[i].ended && run.workers[i].queued == 0)
                return i;
        size_t started = another_worker();
        if (started != NO_WORKER)
            return started;
        if (run.running == 0)
            return NO_WORKER;
        serve_once();
    }
}

// The parts of a document to the workers, the first to the one given.
void hand_out_parts(const char* path, size_t first_worker, const DocumentPart* parts, int count)
{
    ParallelRun& run = parallel_run;
    end_streak();
    uint32_t first_slot = take_slots(parts, count);
    auto shared = std::make_shared<const Settings>(settings);
    std::string told = run.told;
    size_t index = first_worker;
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            run.part_wanted = true;
            index = idle_worker();
            run.part_wanted = false;
            // No worker left: the rest of the document is lost, as a worker's end loses it.
            if (index == NO_WORKER)
                index = first_worker;
        }
        PendingDocument part;
        part.worker = index;
        part.path = path;
        if (k == 0)
            part.told = told;
        part.part_index = static_cast<uint32_t>(k);
        part.part_count = static_cast<uint32_t>(count);
        part.part = parts[k];
        part.first_slot = first_slot;
        part.settings = shared;
        // The settings are still the document's: a document ended here while
        // the workers were served puts back the settings it found.
        send_job(run.workers[index], part);
        send_unsent(run.workers[index]);
        run.pending.push_back(std::move(part));
    }
}

void hand_out_document(const char* path)
{
    ParallelRun& run = parallel_run;
    size_t path_length = std::strlen(path);
    // Standard input is the parent's: a worker reads /dev/null.
    size_t index = std::strcmp(path, "-") == 0 ? NO_WORKER : free_worker(path_length);
    if (index == NO_WORKER) {
        check_here(path);
        return;
    }
    // The worker checks with the settings of the document's own folder.
    run.told.clear();
    settle_document_settings(path);
    ++run.documents_handed_out;
    static DocumentPart parts[DOCUMENT_PARTS_MAX];
    int count = plan_parts(path, parts);
    if (count > 1) {
        hand_out_parts(path, index, parts, count);
        return;
    }
    PendingDocument document;
    document.worker = index;
    document.path = path;
    document.told = run.told;
    send_job(run.workers[index], document);
    run.pending.push_back(std::move(document));
}
// A worker told to stop: no job comes any more, and a spill file goes with the
// last process that holds it, so that freeing its room is the worker's end,
// not the parent's.
void let_worker_go(Worker& worker)
{
    close_fd(worker.jobs);
    close_fd(worker.job_reader);
    close_fd(worker.spill);
}

// The workers none of whose documents is still out, once the last document
// is handed out, told to stop: each ends while the parent passes on the
// others' output.
void let_idle_workers_go()
{
    for (Worker& worker : parallel_run.workers)
        if (worker.documents_out == 0)
            let_worker_go(worker);
}

// Every document out, every worker told to stop and waited for.
void finish_workers()
{
    ParallelRun& run = parallel_run;
    end_streak();
    let_idle_workers_go();
    while (!run.pending.empty()) {
        serve_once();
        let_idle_workers_go();
    }
    flush_output();
    // Every worker told first, so that they end side by side.
    for (Worker& worker : run.workers)
        let_worker_go(worker);
    for (Worker& worker : run.workers) {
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

namespace {

// The slots of line counts shared with the workers, made before the first of
// them starts; none (no document checked in parts) when they cannot be had.
void map_line_slots()
{
    ParallelRun& run = parallel_run;
    run.slot_count = run.limit * DOCUMENTS_OUT_PER_WORKER + 2 * DOCUMENT_PARTS_MAX;
    void* shared = mmap(nullptr, run.slot_count * sizeof(LineSlot), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    run.slots = shared == MAP_FAILED ? nullptr : static_cast<LineSlot*>(shared);
}

void unmap_line_slots()
{
    ParallelRun& run = parallel_run;
    if (run.slots != nullptr)
        munmap(run.slots, run.slot_count * sizeof(LineSlot));
    run.slots = nullptr;
}

}  // namespace

ArgumentsTaken take_arguments_in_parallel(int argc, char** argv, int jobs, int64_t part_bytes,
                                          void (*check)(const char* path))
{
    ParallelRun& run = parallel_run;
    run = ParallelRun{};
    run.check = check;
    run.limit = static_cast<size_t>(jobs > 0 ? jobs : usable_cores());
    run.part_bytes = part_bytes;
    run.parent = getpid();
    static_assert(std::atomic<uint64_t>::is_always_lock_free,
                  "line counts are shared between processes without a lock");
    if (part_bytes > 0 && run.limit > 1)
        map_line_slots();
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
    unmap_line_slots();
    if (run.status > taken.status)
        taken.status = run.status;
    return taken;
}
