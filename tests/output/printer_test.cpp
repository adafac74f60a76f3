// The print job: one per document check, begun at the first printed text and
// ended when the check ends, with the command's output kept off the screen.
#include <dirent.h>
#include <fcntl.h>

#include <csignal>
#include <set>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "output/output_fixture.h"
#include "report/printer.h"
#include "report/report_file.h"

namespace {

// Descriptors of this process that a child would inherit (no close-on-exec).
std::set<int> descriptors_kept_across_exec() {
    std::set<int> kept;
    DIR* listing = opendir("/proc/self/fd");
    if (listing == nullptr) return kept;
    while (dirent* entry = readdir(listing)) {
        int fd = atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd == dirfd(listing)) continue;
        int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) kept.insert(fd);
    }
    closedir(listing);
    return kept;
}

// The descriptor numbers of an "ls -l /proc/self/fd" listing.
std::set<int> listed_descriptors(const std::string& listing) {
    std::set<int> fds;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        size_t start = line.rfind(' ', arrow - 1);
        fds.insert(atoi(line.c_str() + start + 1));
    }
    return fds;
}

class PrintJob : public OutputFixture {};

TEST_F(PrintJob, OneJobPerCheckAndNamesNeverReachTheShell) {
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

TEST_F(PrintJob, CommandGetsDefaultSignalsAndNoDescriptorOfOurs) {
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
    for (int fd : inherited) extra.erase(fd);
    extra.erase(0);
    extra.erase(1);
    extra.erase(2);
    EXPECT_EQ(extra.size(), 1u) << fds;
}

TEST_F(PrintJob, CommandOutputStaysOffOurStreams) {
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

TEST_F(PrintJob, FileTargetIsAppendedTo) {
    write_file("device", "earlier\n");
    set_printer("device");
    begin_check("doc.txt", "Words.\n");
    ASSERT_TRUE(print_report("now\n"));
    finish_printing();
    EXPECT_EQ(read_file("device"), "earlier\n" + report_header("doc.txt") + "now\n");
}

}  // namespace
