// The three alerts of the report file and the printer, as message boxes on the
// memory back end: what each says, that each shows once, and that the next
// attempt works once the fault is gone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "report/output_fixture.h"
#include "report/report_file.h"
#include "text/document_reader.h"
#include "ui/backend_memory.h"

namespace {

const char* const OPEN_ALERT = "Error opening\ndoc.T01\nFile output not possible.\n";

void save_block() { (void)write_problem_block(REPORT_FILE, "p", "d", "s"); }
void print_block() { (void)write_problem_block(REPORT_PRINTER, "p", "d", "s"); }
void print_block_and_finish()
{
    (void)write_problem_block(REPORT_PRINTER, "p", "d", "s");
    finish_printing();
}

class ReportAlert : public OutputScreenFixture {};

TEST_F(ReportAlert, UnwritableDirectoryThenTheNextSaveCreatesTheFile)
{
    begin_check("doc.txt", "Some words here.\n");
    if (system("chattr +i . 2>/dev/null") != 0)
        GTEST_SKIP() << "chattr +i is not possible here (needs root on ext2/3/4, xfs or btrfs)";
    std::string alert = first_alert(save_block);
    ASSERT_EQ(system("chattr -i ."), 0);
    EXPECT_EQ(alert.rfind(OPEN_ALERT, 0), 0u) << alert;
    EXPECT_NE(alert.find("Esc Noted"), std::string::npos) << alert;
    EXPECT_FALSE(exists("doc.T01"));

    ASSERT_TRUE(write_problem_block(REPORT_FILE, "p", "d", "s"));
    std::string report = read_file("doc.T01");
    EXPECT_EQ(report.rfind(report_header("doc.txt"), 0), 0u);
    EXPECT_EQ(report.find("Halvane", 1), std::string::npos) << "the header stands twice";
}

TEST_F(ReportAlert, ReportReplacedBetweenSavesIsRefused)
{
    // Removed and made anew (the inode number is often reused at once), moved
    // aside for another file, replaced by a link (to our own report too), or by a
    // FIFO that nobody reads, whose open must not wait.
    const char* const replacements[] = {
        "rm doc.T01 && cp victim doc.T01", "mv doc.T01 aside && cp victim doc.T01",
        "rm doc.T01 && ln -s victim doc.T01", "mv doc.T01 aside && ln -s aside doc.T01",
        "rm doc.T01 && mkfifo doc.T01"};
    for (const char* replace : replacements) {
        SCOPED_TRACE(replace);
        write_file("victim", "precious\n");
        begin_check("doc.txt", "Some words here.\n");
        ASSERT_TRUE(write_problem_block(REPORT_FILE, "p", "d", "s"));
        std::string saved = read_file("doc.T01");
        ASSERT_EQ(system(replace), 0);
        std::string alert = first_alert(save_block);
        EXPECT_EQ(alert.rfind(OPEN_ALERT, 0), 0u) << alert;
        EXPECT_EQ(read_file("victim"), "precious\n");
        if (exists("aside")) {
            EXPECT_EQ(read_file("aside"), saved);
        }
        if (std::string(replace).find("cp") != std::string::npos) {
            EXPECT_EQ(read_file("doc.T01"), "precious\n");
        }
        close_report_file();
        close_document();
        ASSERT_EQ(system("rm -f doc.T01 victim aside"), 0);
    }
}

// Removed (or moved away) between Saves: the next Save makes the report again at
// its name, header first, and later Saves append to the file made again. No
// alert is shown: one would wait for a key the test never gives.
TEST_F(ReportAlert, ReportRemovedBetweenSavesIsMadeAgainWithItsHeader)
{
    const char* const removals[] = {"rm doc.T01", "mv doc.T01 aside"};
    for (const char* remove : removals) {
        SCOPED_TRACE(remove);
        begin_check("doc.txt", "Some words here.\n");
        ASSERT_TRUE(write_problem_block(REPORT_FILE, "first", "d", "s"));
        ASSERT_EQ(system(remove), 0);
        ASSERT_TRUE(write_problem_block(REPORT_FILE, "second", "d", "s"));
        ASSERT_TRUE(write_problem_block(REPORT_FILE, "third", "d", "s"));
        std::string report = read_file("doc.T01");
        EXPECT_EQ(report.rfind(report_header("doc.txt"), 0), 0u) << report;
        EXPECT_EQ(report.find("Halvane", 1), std::string::npos) << "the header stands twice";
        EXPECT_EQ(report.find("first"), std::string::npos) << report;
        size_t second = report.find("    Problem:     second\n");
        EXPECT_NE(second, std::string::npos) << report;
        EXPECT_GT(report.find("    Problem:     third\n"), second) << report;
        EXPECT_FALSE(exists("doc.T02"));
        close_document();
        ASSERT_EQ(system("rm -f doc.T01 aside"), 0);
    }
}

TEST_F(ReportAlert, WriteFailureShowsTheSavingAlertOnceAndClosesTheFile)
{
    begin_check("doc.txt", "Some words here.\n");
    // A file size limit makes the block fail part-way, as a full disk would.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    small.rlim_cur = 150;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    keys({"Esc"});
    bool saved = write_problem_block(REPORT_FILE, "p", "d", "s");
    size_t unread = keys_left();
    std::string alert = first_alert(save_block);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(unread, 0u) << "the failing Save showed no alert";
    EXPECT_EQ(alert.rfind("Error saving problem report.\n    Possible problems:\n"
                          "      * Disk is full.\n      * File is write-protected.",
                          0),
              0u)
        << alert;
    EXPECT_NE(alert.find("Esc Cancel"), std::string::npos) << alert;
    EXPECT_EQ(read_file("doc.T01").size(), 150u);
}

class PrinterAlert : public OutputScreenFixture {};

TEST_F(PrinterAlert, FullDeviceShowsThePrintAlert)
{
    set_printer("/dev/full");
    begin_check("doc.txt", "Some words here.\n");
    std::string alert = first_alert(print_block);
    EXPECT_EQ(alert.rfind("Error printing problem report.\nCheck that printer is online.\n", 0), 0u)
        << alert;
    EXPECT_NE(alert.find("Esc Cancel"), std::string::npos) << alert;
}

TEST_F(PrinterAlert, FailingCommandAlertsOnceAndLeavesNoChild)
{
    set_printer("|exit 3");
    begin_check("doc.txt", "Some words here.\n");
    std::string alert = first_alert(print_block_and_finish);
    EXPECT_EQ(alert.rfind("Error printing problem report.\n", 0), 0u) << alert;
    close_document();
    memory_backend_set_endless(true);
    finish_printing();
    memory_backend_set_endless(false);

    // Whether the write or the exit status shows the failure, the user hears it once.
    begin_check("doc.txt", "Some words here.\n");
    keys({"Esc"});
    print_block_and_finish();
    EXPECT_EQ(keys_left(), 0u);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "the print command was not waited for";
}

TEST_F(PrinterAlert, MissingSpoolerAlerts)
{
    std::string old_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", dir.c_str(), 1);  // no lpr here
    begin_check("doc.txt", "Some words here.\n");
    std::string alert = first_alert(print_block_and_finish);
    setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(alert.rfind("Error printing problem report.\n", 0), 0u) << alert;
}

TEST_F(PrinterAlert, CommandThatStopsReadingDoesNotKillTheProgram)
{
    void (*old_handler)(int) = signal(SIGPIPE, SIG_DFL);
    set_printer("|exit 0");
    begin_check("doc.txt", "Some words here.\n");
    const std::string big(300000, 'x');  // far more than a pipe holds
    keys({"Esc"});
    bool printed = write_problem_block(REPORT_PRINTER, "p", "d", big.c_str());
    finish_printing();
    signal(SIGPIPE, old_handler);
    EXPECT_FALSE(printed);
    EXPECT_EQ(keys_left(), 0u);
}

}  // namespace
