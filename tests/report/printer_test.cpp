// The print job: one per document check, begun at the first printed text and
// ended when the check ends, with the command's output kept off the screen.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "report/output_fixture.h"
#include "report/printer.h"
#include "report/report_file.h"
#include "ui/backend_memory.h"
#include "ui/console.h"
#include "ui/message_box.h"

namespace {

// Descriptors of this process that a child would inherit (no close-on-exec).
std::set<int> descriptors_kept_across_exec()
{
    std::set<int> kept;
    DIR* listing = opendir("/proc/self/fd");
    if (listing == nullptr)
        return kept;
    while (dirent* entry = readdir(listing)) {
        int fd = atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd == dirfd(listing))
            continue;
        int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0)
            kept.insert(fd);
    }
    closedir(listing);
    return kept;
}

// The descriptor numbers of an "ls -l /proc/self/fd" listing.
std::set<int> listed_descriptors(const std::string& listing)
{
    std::set<int> fds;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        size_t start = line.rfind(' ', arrow - 1);
        fds.insert(atoi(line.c_str() + start + 1));
    }
    return fds;
}

class PrintJob : public OutputFixture {};

TEST_F(PrintJob, OneJobPerCheckAndNamesNeverReachTheShell)
{
    set_printer("|echo job >> jobs; cat >> printed");
    const std::string name = "a;touch pwned;$(touch pwned2).txt";
    begin_check(name, "Some words of text.\n");
    EXPECT_FALSE(printer_job_active()) << "a job began before anything was printed";
    ASSERT_TRUE(write_problem_block(REPORT_PRINTER, "p", "d", "s"));
    ASSERT_TRUE(write_problem_block(REPORT_PRINTER, "q", "e", "t"));
    ASSERT_TRUE(print_report("Summary\n"));
    finish_printing();
    EXPECT_FALSE(printer_job_active());
    EXPECT_EQ(read_file("jobs"), "job\n");
    std::string printed = read_file("printed");
    EXPECT_EQ(printed.rfind(report_header(name), 0), 0u) << printed;
    EXPECT_EQ(printed.find("Halvane", 1), std::string::npos) << "two headers in one check";
    EXPECT_EQ(printed.substr(printed.size() - 8), "Summary\n");

    begin_check("second.txt", "Other words.\n");
    ASSERT_TRUE(print_report("x\n"));
    finish_printing();
    EXPECT_EQ(read_file("jobs"), "job\njob\n");
    EXPECT_FALSE(exists("pwned"));
    EXPECT_FALSE(exists("pwned2"));
}

TEST_F(PrintJob, CommandGetsDefaultSignalsAndNoDescriptorOfOurs)
{
    void (*old_pipe)(int) = signal(SIGPIPE, SIG_IGN);
    void (*old_xfsz)(int) = signal(SIGXFSZ, SIG_IGN);
    set_printer("|grep SigIgn /proc/self/status > ign; ls -l /proc/self/fd > fds; cat > /dev/null");
    std::set<int> inherited = descriptors_kept_across_exec();
    begin_check("doc.txt", "Some words of text.\n");
    ASSERT_TRUE(open_report_file());  // an open report file must not reach the command
    bool printed = print_report("text\n");
    finish_printing();
    close_report_file();
    signal(SIGPIPE, old_pipe);
    signal(SIGXFSZ, old_xfsz);
    EXPECT_TRUE(printed);
    std::string ign = read_file("ign");
    unsigned long long mask = 0;
    ASSERT_EQ(sscanf(ign.c_str(), "SigIgn: %llx", &mask), 1) << ign;
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << ign;
    EXPECT_EQ(mask & (1ull << (SIGXFSZ - 1)), 0u) << ign;
    std::string fds = read_file("fds");
    EXPECT_EQ(fds.find("doc.txt"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("doc.T01"), std::string::npos) << fds;
    // Beyond 0 to 2 and what this process itself inherited open, the command
    // holds only the directory that ls is listing.
    std::set<int> extra = listed_descriptors(fds);
    for (int fd : inherited)
        extra.erase(fd);
    extra.erase(0);
    extra.erase(1);
    extra.erase(2);
    EXPECT_EQ(extra.size(), 1u) << fds;
}

TEST_F(PrintJob, CommandOutputStaysOffOurStreams)
{
    set_printer("|echo junk; echo junk >&2; cat > /dev/null");
    begin_check("doc.txt", "Some words of text.\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool printed = print_report("text\n");
    finish_printing();
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(printed);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST_F(PrintJob, FileTargetIsAppendedTo)
{
    write_file("device", "earlier\n");
    set_printer("device");
    begin_check("doc.txt", "Words.\n");
    ASSERT_TRUE(print_report("now\n"));
    finish_printing();
    EXPECT_EQ(read_file("device"), "earlier\n" + report_header("doc.txt") + "now\n");
}

// Whether the process is alive (a zombie counts as ended).
bool running(pid_t pid)
{
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

// The pid a command wrote into the file, once it is there (0 when it never is).
pid_t pid_in_file(const std::string& name)
{
    for (int tries = 0; tries < 500; ++tries) {
        std::string text = read_file(name);
        if (!text.empty() && text.back() == '\n')
            return static_cast<pid_t>(atoi(text.c_str()));
        usleep(10000);
    }
    return 0;
}

// Whether this process has no child left, reaped or not.
bool no_child_left() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

bool never_stop() { return false; }

// The print command's process that wrote cmd.pid is gone, and so is every child of ours.
void expect_command_gone()
{
    pid_t pid = pid_in_file("cmd.pid");
    ASSERT_GT(pid, 0) << "the command never wrote its pid";
    for (int tries = 0; tries < 300 && running(pid); ++tries)
        usleep(10000);
    EXPECT_FALSE(running(pid)) << "the print command's process " << pid << " outlived its job";
    if (running(pid))
        kill(pid, SIGKILL);
    EXPECT_TRUE(no_child_left());
}

// The two commands: one that never reads, one that reads all and never ends.
// Each is a shell that runs the lasting process as its own child, which writes
// its pid to cmd.pid.
constexpr const char* NEVER_READS = "|sh -c 'echo $$ > cmd.pid; exec sleep 300'; true";
constexpr const char* NEVER_ENDS =
    "|sh -c 'echo $$ > cmd.pid; cat > /dev/null; exec sleep 300'; true";

// Start the job with a few bytes and wait until its lasting process is there.
void start_command(const char* command)
{
    remove("cmd.pid");
    set_printer(command);
    ASSERT_EQ(printer_send("text\n", 5, {60000, never_stop}), PRINT_DONE);
    ASSERT_GT(pid_in_file("cmd.pid"), 0);
}

// More than a pipe holds.
const std::string A_LOT(256 * 1024, 'x');

// A command given up, whichever wait gave it up, is ended with the processes it
// started (one of which ignores SIGTERM) and reaped; the job is over.
TEST_F(PrintJob, StalledCommandsAreGivenUpAndEndedWithWhatTheyStarted)
{
    struct Case {
        const char* what;
        std::string command;
        bool stalls_in_send;  // otherwise in the wait for its end
    } cases[] = {
        {"never reads", NEVER_READS, true},
        {"reads, never ends", NEVER_ENDS, false},
        {"reads, ignores SIGTERM", std::string("|trap '' TERM; ") + (NEVER_ENDS + 1), false},
    };
    const PrintWatch short_watch = {300, never_stop};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_command(c.command.c_str());
        if (c.stalls_in_send)
            EXPECT_EQ(printer_send(A_LOT.data(), A_LOT.size(), short_watch), PRINT_FAILED);
        else
            EXPECT_EQ(printer_finish(short_watch), PRINT_FAILED);
        EXPECT_FALSE(printer_job_active());
        EXPECT_EQ(print_job.child, -1);
        expect_command_gone();
    }
}

// How often a waiting job has asked whether to stop, and whether the memory
// terminal showed "Wait" on the title row (columns 76 to 79) when it asked.
struct StopProbe {
    int asked = 0;
    bool wait_shown = false;
};
StopProbe stop_probe;

// Stop at the third question: the first comes before the first write or wait.
bool stop_on_third_question()
{
    const Screen& shown = memory_backend_shown();
    std::string title;
    for (int column = 75; column < 79; ++column)
        title.push_back(static_cast<char>(shown.cells[0][column].ch));
    stop_probe.wait_shown = title == "Wait";
    return ++stop_probe.asked >= 3;
}

class PrintWait : public OutputScreenFixture {};

// A signal ends both waits long before their time limit: the command is ended
// and reaped, and "Wait" stood on the title row while the job waited.
TEST_F(PrintWait, SignalEndsEveryWaitWithWaitShown)
{
    const PrintWatch watch = {60000, stop_on_third_question};
    for (bool in_send : {true, false}) {
        SCOPED_TRACE(in_send ? "a full pipe" : "a command that does not end");
        start_command(in_send ? NEVER_READS : NEVER_ENDS);
        clear_wait();
        console_show();
        stop_probe = StopProbe{};
        if (in_send)
            EXPECT_EQ(printer_send(A_LOT.data(), A_LOT.size(), watch), PRINT_STOPPED);
        else
            EXPECT_EQ(printer_finish(watch), PRINT_STOPPED);
        EXPECT_TRUE(stop_probe.wait_shown) << screen_dump();
        EXPECT_FALSE(printer_job_active());
        expect_command_gone();
    }
}

// A FIFO as the target: without a reader the print fails at once instead of
// waiting in open; with one, it gets the job.
TEST_F(PrintJob, FifoTargetNeedsAReaderAndNeverWaitsForOne)
{
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    set_printer("fifo");
    begin_check("doc.txt", "Words.\n");
    EXPECT_FALSE(print_report("lost\n"));
    EXPECT_FALSE(printer_job_active());

    int reader = open("fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    begin_check("doc.txt", "Words.\n");
    EXPECT_TRUE(print_report("now\n"));
    finish_printing();
    char bytes[4096];
    ssize_t n = read(reader, bytes, sizeof bytes);
    close(reader);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(n)), report_header("doc.txt") + "now\n");
}

}  // namespace
