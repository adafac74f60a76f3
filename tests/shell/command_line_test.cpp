// The command line: options and documents in order, the option letter rules,
// "--", a value missing at the end, the batch switches and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "shell/startup.h"

namespace {

// What the walk handed on for checking, with the levels in force at that moment.
struct Checked {
    std::string path;
    int level;
    float target;
};

std::vector<Checked> checked;

// Stands in for check_document: names starting "missing" cannot be opened,
// names starting "problem" report one problem.
void record_check(const char* path)
{
    checked.push_back({path, reporting_level(), target_reader_level()});
    std::string name = path;
    counters.problems_reported = name.rfind("problem", 0) == 0 ? 1 : 0;
    counters.reported_at_level[LEVEL_WARNING] = counters.problems_reported;
    document_check.open_failed = name.rfind("missing", 0) == 0;
}

// argv with the program name in front.
struct Argv {
    explicit Argv(std::vector<std::string> words) : storage(std::move(words))
    {
        storage.insert(storage.begin(), "tavrel");
        for (std::string& w : storage)
            pointers.push_back(w.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(storage.size()); }
    char** argv() { return pointers.data(); }
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_settings();
        checked.clear();
    }
    void TearDown() override { reset_settings(); }

    ArgumentsTaken take(std::vector<std::string> words)
    {
        Argv args(std::move(words));
        return take_arguments(args.argc(), args.argv(), record_check);
    }
};

std::string joined_paths()
{
    std::string out;
    for (const Checked& c : checked)
        out += "[" + c.path + "]";
    return out;
}

}  // namespace

TEST_F(CommandLine, OptionsApplyToTheDocumentsAfterThem)
{
    ArgumentsTaken taken = take({"-r", "3", "a.txt", "-r", "7", "b.txt", "-t", "12.5", "c.txt"});
    ASSERT_EQ(checked.size(), 3u);
    EXPECT_EQ(checked[0].level, 3);
    EXPECT_EQ(checked[1].level, 7);
    EXPECT_FLOAT_EQ(checked[1].target, 10.0f);
    EXPECT_EQ(checked[2].level, 7);
    EXPECT_FLOAT_EQ(checked[2].target, 12.5f);
    EXPECT_TRUE(taken.document_named);
}

TEST_F(CommandLine, TakesArgumentsByTheOptionRules)
{
    struct Case {
        std::vector<std::string> words;
        std::string documents;
        int level;
        float target;
    } cases[] = {
        {{"-r", "12"}, "", 9, 10.0f},
        {{"-R", "-3"}, "", 0, 10.0f},
        {{"-reporting", "2", "a"}, "[a]", 2, 10.0f},
        {{"-r3", "a.txt"}, "", 0, 10.0f},  // the document name is the value
        {{"-r", " +4 levels"}, "", 4, 10.0f},
        {{"-r", "99999999999"}, "", 9, 10.0f},
        {{"-t", "0.5"}, "", 5, 1.0f},
        {{"-T", "25"}, "", 5, 20.0f},
        {{"-t", "abc"}, "", 5, 1.0f},
        {{"-t", "1e999"}, "", 5, 20.0f},
        {{"-x", "a.txt"}, "[a.txt]", 5, 10.0f},
        {{"-", "a.txt"}, "[a.txt]", 5, 10.0f},
        {{"--bogus", "a.txt"}, "[a.txt]", 5, 10.0f},
        {{"a.txt", "-r"}, "[a.txt]", 5, 10.0f},  // a value missing at the end
        {{"-t"}, "", 5, 10.0f},
        {{"-r", "--", "a"}, "[a]", 0, 10.0f},  // the value is always the next argument
        {{"--", "-r", "3", "--"}, "[-r][3][--]", 5, 10.0f},
        {{"/r", "3"}, "[/r][3]", 5, 10.0f},  // a slash begins a path
        {{"-b", "a", "-l", "b"}, "[a][b]", 5, 10.0f},
        {{"a", "a"}, "[a][a]", 5, 10.0f},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& w : c.words)
            trace += "<" + w + ">";
        SCOPED_TRACE(trace);
        reset_settings();
        checked.clear();
        ArgumentsTaken taken = take(c.words);
        EXPECT_EQ(joined_paths(), c.documents);
        EXPECT_EQ(taken.document_named, !c.documents.empty());
        EXPECT_EQ(reporting_level(), c.level);
        EXPECT_FLOAT_EQ(target_reader_level(), c.target);
    }
}

TEST_F(CommandLine, StatusIsTheWorstOfTheDocuments)
{
    struct Case {
        std::vector<std::string> words;
        int status;
    } cases[] = {
        {{"clean.txt"}, 0},
        {{"problem.txt", "clean.txt"}, 1},
        {{"problem.txt", "missing.txt", "clean.txt"}, 2},
        {{"missing.txt", "problem.txt"}, 2},
        {{"-r", "2"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        EXPECT_EQ(take(c.words).status, c.status);
    }
}

TEST_F(CommandLine, AnOpenFailureOfOneDocumentDoesNotStickToTheNext)
{
    document_check.open_failed = true;
    document_check.read_failed = true;
    EXPECT_EQ(take({"clean.txt"}).status, 0);
}

TEST(ScanCommandLine, FindsTheModeAndTheRequestsWhereverTheyStand)
{
    struct Case {
        std::vector<std::string> words;
        const Output* mode;
        bool help;
        bool version;
        int documents;
    } cases[] = {
        {{}, &OUTPUT_SCREEN, false, false, 0},
        {{"a", "b", "-b"}, &OUTPUT_REPORT, false, false, 2},
        {{"-B", "a"}, &OUTPUT_REPORT, false, false, 1},
        {{"-l", "a"}, &OUTPUT_LINES, false, false, 1},
        {{"-b", "-l"}, &OUTPUT_LINES, false, false, 0},
        {{"-r", "-b", "a"}, &OUTPUT_SCREEN, false, false, 1},  // -b is the value of -r
        {{"--", "-b"}, &OUTPUT_SCREEN, false, false, 1},
        {{"a", "--help"}, &OUTPUT_SCREEN, true, false, 1},
        {{"--", "--help"}, &OUTPUT_SCREEN, false, false, 1},
        {{"--version"}, &OUTPUT_SCREEN, false, true, 0},
        {{"-t", "--version"}, &OUTPUT_SCREEN, false, false, 0},
        {{"-r"}, &OUTPUT_SCREEN, false, false, 0},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& w : c.words)
            trace += "<" + w + ">";
        SCOPED_TRACE(trace);
        Argv args(c.words);
        CommandLineScan scan = scan_command_line(args.argc(), args.argv());
        EXPECT_EQ(scan.output, c.mode);
        EXPECT_EQ(scan.help, c.help);
        EXPECT_EQ(scan.version, c.version);
        EXPECT_EQ(scan.documents, c.documents);
    }
}

TEST(SetProgramDir, IsTheDirectoryOfTheRunningProgram)
{
    set_program_dir("ignored/when/the/system/knows");
    std::string expected = TAVREL_BUILD_DIR "/tests";
    char resolved[PATH_CAPACITY];
    ASSERT_NE(realpath(expected.c_str(), resolved), nullptr);
    EXPECT_STREQ(program_dir, resolved);
}
