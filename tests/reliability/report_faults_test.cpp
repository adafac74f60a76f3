// Saving and printing problems when the report cannot be written: a directory that
// refuses new files, a full disk, links planted at the report name, a full standard
// output in batch mode; and keys that come faster than the screen (a long paste into
// the line editor and the form).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "check/check_driver.h"
#include "config/config_file.h"
#include "config/settings.h"
#include "phrases/string_pool.h"
#include "report/printer.h"
#include "report/report_file.h"
#include "run_support.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "ui/backend_memory.h"
#include "ui/form_editor.h"
#include "ui/line_editor.h"

namespace {

constexpr const char* DOCUMENT_TEXT = "The the end of it.\n";

class ReportFaults : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        reset_string_pool();
        set_reporting_level(0);
    }
    void TearDown() override
    {
        close_report_file();
        printer_end_job();
        ScreenFixture::TearDown();
    }

    // Check the document with the keys scripted so far; true when the keys ran out
    // while the program waited (the live screen then shows what waited).
    bool check_until_keys_end(const std::string& path)
    {
        try {
            check_document(path.c_str());
        } catch (const ScriptEnded&) {
            close_report_file();
            close_document();
            return true;
        }
        return false;
    }

    // Whether the problem window (rows 18-21) shows this text.
    bool problem_window_shows(const std::string& text) const
    {
        for (int row = 18; row <= 21; ++row)
            if (find_in_row(row, text) > 0)
                return true;
        return false;
    }

    TempDir dir;
};

TEST_F(ReportFaults, DirectoryThatRefusesNewFilesGivesTheOpenAlertAndCreatesNothing)
{
    std::string folder = dir.make_dir("docs");
    ASSERT_TRUE(dir.write("docs/doc.txt", DOCUMENT_TEXT));
    std::string failed = set_immutable(folder, true);
    if (!failed.empty())
        GTEST_SKIP() << failed;
    keys({"F2"});
    bool waited = check_until_keys_end(folder + "/doc.txt");
    set_immutable(folder, false);
    ASSERT_TRUE(waited);
    EXPECT_TRUE(problem_window_shows("Error opening"));
    EXPECT_TRUE(problem_window_shows("doc.T01"));
    EXPECT_TRUE(problem_window_shows("File output not possible."));
    EXPECT_FALSE(path_exists(folder + "/doc.T01"));
}

TEST_F(ReportFaults, FullDiskGivesTheSaveAlertAndLeavesTheDocumentAlone)
{
    SmallDisk disk(dir.file("disk"), "64k");
    if (!disk.ok())
        GTEST_SKIP() << disk.why();
    std::string path = dir.file("disk/doc.txt");
    ASSERT_TRUE(write_bytes(path, DOCUMENT_TEXT));
    ASSERT_TRUE(disk.fill(0));
    keys({"F2"});
    ASSERT_TRUE(check_until_keys_end(path));
    EXPECT_TRUE(problem_window_shows("Error saving problem report."));
    EXPECT_EQ(file_bytes(path), DOCUMENT_TEXT);
}

// A link at the report name, dangling or naming another file, is never written
// through: the report takes the next number.
TEST_F(ReportFaults, LinksAtTheReportNameAreNeverWrittenThrough)
{
    struct Case {
        const char* name;
        bool victim_exists;
    } cases[] = {{"dangling link", false}, {"link to another file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir here;
        std::string victim = here.file("victim");
        if (c.victim_exists) {
            ASSERT_TRUE(here.write("victim", "somebody else's file\n"));
        }
        ASSERT_TRUE(here.write("doc.txt", DOCUMENT_TEXT));
        ASSERT_EQ(symlink(victim.c_str(), here.file("doc.T01").c_str()), 0);
        keys({"F2", "F2", "Esc", "Esc"});
        EXPECT_FALSE(check_until_keys_end(here.file("doc.txt")));
        if (c.victim_exists) {
            EXPECT_EQ(here.read("victim"), "somebody else's file\n");
        } else {
            EXPECT_FALSE(here.exists("victim")) << "the link's target was created";
        }
        std::string report = here.read("doc.T02");
        EXPECT_EQ(count_of(report, "Halvane (Tavrel) 1.00"), 1) << report;
        EXPECT_EQ(count_of(report, "Doubled word"), 2) << report;
        struct stat st;
        ASSERT_EQ(lstat(here.file("doc.T01").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
}

// A print command that fails, set in the user's configuration file: the alert is
// shown once the job ends, and the check itself goes on to its summary.
TEST_F(ReportFaults, FailingPrintCommandGivesThePrintAlert)
{
    ASSERT_TRUE(dir.write("tavrel.inf", "PRINTER=|sleep 0.1; exit 3\n"));
    ASSERT_TRUE(dir.write("doc.txt", DOCUMENT_TEXT));
    std::snprintf(program_dir, sizeof program_dir, "%s", dir.path().c_str());
    ASSERT_EQ(load_settings(), 0);
    ASSERT_STREQ(printer_target(), "|sleep 0.1; exit 3");
    set_reporting_level(0);
    keys({"F3", "Esc", "Esc"});
    ASSERT_TRUE(check_until_keys_end(dir.file("doc.txt")));
    EXPECT_TRUE(problem_window_shows("Error printing problem report.")) << screen_dump();
    EXPECT_FALSE(printer_job_active());
    program_dir[0] = '\0';
    reset_settings();
}

// Batch mode with standard output on a full device: a message and a failing status.
TEST(BatchOutput, FullStandardOutputIsAnErrorNotASilentSuccess)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("doc.txt", DOCUMENT_TEXT));
    RunOptions options;
    options.directory = dir.path();
    options.home = dir.make_dir("home");
    options.output = "/dev/full";
    RunResult r = run_program({TAVREL_BINARY, "-b", "doc.txt"}, options);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Error"), std::string::npos) << r.err;
}

class FastKeys : public ScreenFixture {};

// 10 000 characters pasted at once: the text stays within its limit, nothing is
// drawn outside the line, and the Enter that follows the paste still ends the editor.
TEST_F(FastKeys, PasteIntoTheLineEditorStaysWithinItsLimit)
{
    std::string pasted;
    for (int i = 0; i < 10000; ++i)
        pasted.push_back(static_cast<char>('a' + i % 26));
    char buffer[81] = "";
    type(pasted);
    keys({"Enter"});
    edit_line("Search pattern: ", buffer, 80);
    EXPECT_EQ(keys_left(), 0u);
    EXPECT_EQ(std::strlen(buffer), 80u);
    EXPECT_EQ(std::string(buffer), pasted.substr(0, 80));
    for (int row = 1; row < 25; ++row)
        EXPECT_EQ(row_trimmed(row).find("abcdefghij"), std::string::npos) << "row " << row;
}

TEST_F(FastKeys, PasteIntoTheFormStaysWithinTheField)
{
    std::string pasted;
    for (int i = 0; i < 10000; ++i)
        pasted.push_back(static_cast<char>('a' + i % 26));
    reset_form();
    add_field(8, 2, 40, "Pattern:", "");
    add_field(4, 4, 40, "Description:", "");
    type(pasted);
    keys({"Esc"});
    int code = run_form(true);
    EXPECT_EQ(code, FORM_DONE);
    EXPECT_EQ(keys_left(), 0u);
    // The last cell takes every character that comes after the field is full.
    std::string first = field_text("Pattern:");
    EXPECT_EQ(first, pasted.substr(0, 39) + pasted.back());
    EXPECT_LE(std::string(field_text("Description:")).size(), 40u);
}

}  // namespace
