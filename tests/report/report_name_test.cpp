// The report file name: the numbered suffix in place of the extension, the first
// number at which nothing exists, and creation that never follows a link.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "report/output_fixture.h"
#include "report/report_file.h"

namespace {

class ReportName : public OutputFixture {};

struct NameCase {
    const char* document;               // as the user names it, from the folder "work"
    std::vector<std::string> existing;  // names present before the check
    std::vector<std::string> links;     // dangling symbolic links present before the check
    const char* expected;
};

// Every folder on the way to a file, relative to the current directory.
void make_folders(const std::string& path)
{
    for (size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        ASSERT_TRUE(mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) << folder;
    }
}

// The suffix replaces the extension of the name's last part, so the report
// always stands beside its document: full stops in folder names, in "./" and
// "../", and those that begin a hidden name begin no extension.
TEST_F(ReportName, TakesTheFirstFreeNumberInPlaceOfTheExtension)
{
    const NameCase cases[] = {
        {"LETTER.TXT", {}, {}, "LETTER.T01"},
        {"letter.txt", {}, {}, "letter.T01"},
        {"LETTER.TXT", {"LETTER.T01", "LETTER.T02"}, {}, "LETTER.T03"},
        {"LETTER.TXT", {"LETTER.T02"}, {}, "LETTER.T01"},
        {"NOTES", {}, {}, "NOTES.T01"},
        {"doc.txt", {}, {"doc.T01"}, "doc.T02"},
        {"archive.tar.gz", {}, {}, "archive.tar.T01"},
        {"notes.", {}, {}, "notes.T01"},
        {"a.d/notes", {}, {}, "a.d/notes.T01"},
        {"a.d/notes", {"a.d/notes.T01"}, {}, "a.d/notes.T02"},
        {"a.d/letter.txt", {}, {}, "a.d/letter.T01"},
        {"v1.2/notes", {}, {}, "v1.2/notes.T01"},
        {"./notes", {}, {}, "./notes.T01"},
        {"../notes", {}, {}, "../notes.T01"},
        {"../letter.txt", {}, {}, "../letter.T01"},
        {".hidden", {}, {}, ".hidden.T01"},
        {"dir/.profile", {}, {}, "dir/.profile.T01"},
        {".hidden.txt", {}, {}, ".hidden.T01"},
        {"..notes", {}, {}, "..notes.T01"},
    };
    ASSERT_EQ(mkdir("work", 0755), 0);
    ASSERT_EQ(chdir("work"), 0);
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.document);
        make_folders(c.document);
        for (const std::string& name : c.existing)
            write_file(name, "keep\n");
        for (const std::string& name : c.links)
            ASSERT_EQ(symlink((dir + "/victim").c_str(), name.c_str()), 0);
        begin_check(c.document, "Some words here.\n");
        EXPECT_EQ(std::string(report_file_name()), c.expected);
        EXPECT_FALSE(exists(c.expected)) << "choosing a name must create nothing";
        close_document();
        for (const std::string& name : c.existing)
            unlink(name.c_str());
        for (const std::string& name : c.links)
            unlink(name.c_str());
        unlink(c.document);
    }
    EXPECT_FALSE(exists(dir + "/victim"));
}

TEST_F(ReportName, ReportIsCreatedBesideADocumentInAFolderWithAFullStop)
{
    ASSERT_EQ(mkdir("a.d", 0755), 0);
    begin_check("a.d/notes", "Plain words only.\n");
    ASSERT_TRUE(open_report_file());
    ASSERT_TRUE(write_report("x\n"));
    close_report_file();
    EXPECT_EQ(read_file("a.d/notes.T01"), report_header("a.d/notes") + "x\n");
    EXPECT_FALSE(exists("a.T01"));
}

TEST_F(ReportName, NumbersGoPastNinetyNine)
{
    for (int n = 1; n <= 99; ++n) {
        char name[16];
        snprintf(name, sizeof name, "doc.T%02d", n);
        write_file(name, "");
    }
    begin_check("doc.txt", "Words.\n");
    EXPECT_STREQ(report_file_name(), "doc.T100");
}

TEST_F(ReportName, EachCheckProbesAgainAndAnEmptyCheckLeavesNoFile)
{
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

TEST_F(ReportName, NameTakenAfterTheChoiceMovesToTheNextNumber)
{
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

TEST_F(ReportName, CreatedWithTheUmaskApplied)
{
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
