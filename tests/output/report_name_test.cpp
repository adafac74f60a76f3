// The report file name: the numbered suffix at the last full stop, the first
// number at which nothing exists, and creation that never follows a link.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "output/output_fixture.h"
#include "report/report_file.h"

namespace {

class ReportName : public OutputFixture {};

struct NameCase {
    const char* document;              // as the user names it, relative to the directory
    std::vector<std::string> existing;  // names present before the check
    std::vector<std::string> links;     // dangling symbolic links present before the check
    const char* expected;
};

TEST_F(ReportName, TakesTheFirstFreeNumberAtTheLastFullStop) {
    const NameCase cases[] = {
        {"LETTER.TXT", {}, {}, "LETTER.T01"},
        {"LETTER.TXT", {"LETTER.T01", "LETTER.T02"}, {}, "LETTER.T03"},
        {"LETTER.TXT", {"LETTER.T02"}, {}, "LETTER.T01"},
        {"NOTES", {}, {}, "NOTES.T01"},
        {"doc.txt", {}, {"doc.T01"}, "doc.T02"},
        {"archive.tar.gz", {}, {}, "archive.tar.T01"},
        {"v1.2/notes", {}, {}, "v1.T01"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.document);
        std::string document = c.document;
        if (document.find('/') != std::string::npos) {
            ASSERT_EQ(mkdir(document.substr(0, document.find('/')).c_str(), 0755), 0);
        }
        for (const std::string& name : c.existing) write_file(name, "keep\n");
        for (const std::string& name : c.links)
            ASSERT_EQ(symlink((dir + "/victim").c_str(), name.c_str()), 0);
        begin_check(document, "Some words here.\n");
        EXPECT_EQ(std::string(report_file_name()), c.expected);
        EXPECT_FALSE(exists(c.expected)) << "choosing a name must create nothing";
        close_document();
        for (const std::string& name : c.existing) unlink(name.c_str());
        for (const std::string& name : c.links) unlink(name.c_str());
        unlink(c.document);
    }
    EXPECT_FALSE(exists("victim"));
}

TEST_F(ReportName, FullStopInTheParentPartCutsTheRest) {
    // "../notes" from a subdirectory: the last full stop is the second of "..".
    ASSERT_EQ(mkdir("sub", 0755), 0);
    write_file("notes", "Plain words only.\n");
    ASSERT_EQ(chdir("sub"), 0);
    ASSERT_FALSE(open_document("../notes"));
    reset_reader_state();
    prepare_report_name();
    EXPECT_STREQ(report_file_name(), "..T01");
}

TEST_F(ReportName, NumbersGoPastNinetyNine) {
    for (int n = 1; n <= 99; ++n) {
        char name[16];
        snprintf(name, sizeof name, "doc.T%02d", n);
        write_file(name, "");
    }
    begin_check("doc.txt", "Words.\n");
    EXPECT_STREQ(report_file_name(), "doc.T100");
}

TEST_F(ReportName, EachCheckProbesAgainAndAnEmptyCheckLeavesNoFile) {
    begin_check("doc.txt", "Words here.\n");
    ASSERT_TRUE(open_report_file());
    ASSERT_TRUE(write_report("x\n"));
    close_report_file();
    EXPECT_TRUE(exists("doc.T01"));
    close_document();
    begin_check("doc.txt", "Words here.\n");
    EXPECT_STREQ(report_file_name(), "doc.T02");
    close_document();
    EXPECT_FALSE(exists("doc.T02"));
}

TEST_F(ReportName, NameTakenAfterTheChoiceMovesToTheNextNumber) {
    begin_check("doc.txt", "Words here.\n");
    ASSERT_STREQ(report_file_name(), "doc.T01");
    write_file("doc.T01", "someone else's\n");
    ASSERT_EQ(symlink((dir + "/victim").c_str(), "doc.T02"), 0);
    ASSERT_TRUE(open_report_file());
    ASSERT_TRUE(write_report("mine\n"));
    close_report_file();
    EXPECT_STREQ(report_file_name(), "doc.T03");
    EXPECT_EQ(read_file("doc.T01"), "someone else's\n");
    EXPECT_FALSE(exists("victim")) << "the dangling link was followed";
    EXPECT_EQ(read_file("doc.T03"), report_header("doc.txt") + "mine\n");
}

TEST_F(ReportName, CreatedWithTheUmaskApplied) {
    const mode_t masks[] = {022, 077};
    for (mode_t mask : masks) {
        SCOPED_TRACE(mask);
        mode_t old = umask(mask);
        begin_check("doc.txt", "Words here.\n");
        ASSERT_TRUE(open_report_file());
        close_report_file();
        umask(old);
        struct stat st;
        ASSERT_EQ(stat(report_file_name(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        close_document();
    }
}

}  // namespace
