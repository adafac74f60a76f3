// The command line: options and documents in order, the option letter rules,
// "--", a value missing at the end, the batch switches and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "shell/startup.h"
#include "support/temp_dir.h"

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

// The words of a command line, each in angle brackets, for a test's trace.
std::string words_traced(const std::vector<std::string>& words)
{
    std::string trace;
    for (const std::string& w : words)
        trace += "<" + w + ">";
    return trace;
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
        {{"-", "a.txt"}, "[-][a.txt]", 5, 10.0f},  // "-" is standard input
        {{"--", "-"}, "[-]", 5, 10.0f},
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
        SCOPED_TRACE(words_traced(c.words));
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
        {{"-h"}, &OUTPUT_SCREEN, true, false, 0},
        {{"-Help", "-b"}, &OUTPUT_REPORT, true, false, 0},
        {{"-", "-l"}, &OUTPUT_LINES, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(words_traced(c.words));
        Argv args(c.words);
        CommandLineScan scan = scan_command_line(args.argc(), args.argv());
        EXPECT_EQ(scan.output, c.mode);
        EXPECT_EQ(scan.help, c.help);
        EXPECT_EQ(scan.version, c.version);
        EXPECT_EQ(scan.documents, c.documents);
    }
}

TEST(ScanCommandLine, CountsTheMistakesAndTakesTheRunWideValues)
{
    struct Case {
        std::vector<std::string> words;
        int mistakes;
        bool reads_stdin;
        std::string stdin_name;
        std::string config;
        bool check_config;
    } cases[] = {
        {{"-x", "a", "--bogus", "-r"}, 3, false, "-", "", false},
        {{"-b", "--stdin-name=x/n.md", "-"}, 0, true, "x/n.md", "", false},
        {{"--stdin-name", "n", "--config", "p.inf", "a"}, 0, false, "n", "p.inf", false},
        {{"--config="}, 1, false, "-", "", false},
        {{"--check-config=1"}, 1, false, "-", "", false},
        {{"--check-config", "--", "-x"}, 0, false, "-", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        Argv args(c.words);
        CommandLineScan scan = scan_command_line(args.argc(), args.argv());
        EXPECT_EQ(scan.mistakes, c.mistakes);
        EXPECT_EQ(scan.reads_stdin, c.reads_stdin);
        EXPECT_EQ(scan.stdin_name, c.stdin_name);
        EXPECT_EQ(scan.config_file != nullptr ? scan.config_file : "", c.config);
        EXPECT_EQ(scan.check_config, c.check_config);
    }
}

TEST(ScanCommandLine, ReadsTheWorkerCountAndTheListSeparator)
{
    struct Case {
        std::vector<std::string> words;
        int jobs;
        const char* bad;  // the value refused, or nullptr
        bool null_names;
        int documents;
    } cases[] = {
        {{"a"}, 1, nullptr, false, 1},
        {{"-j", "4", "a"}, 4, nullptr, false, 1},
        {{"-J", "0"}, 0, nullptr, false, 0},
        {{"-jobs", "16"}, 16, nullptr, false, 0},  // only the second character counts
        {{"--jobs=3", "--jobs", "5"}, 5, nullptr, false, 0},
        {{"-j", "two", "a"}, -1, "two", false, 1},
        {{"-j", "-1"}, -1, "-1", false, 0},
        {{"-j", "3x"}, -1, "3x", false, 0},
        {{"-j", "1025"}, -1, "1025", false, 0},
        {{"a", "-j"}, 1, nullptr, false, 1},  // a value missing at the end
        {{"--files-from=list", "--null"}, 1, nullptr, true, 1},
        {{"--files-from", "list", "b"}, 1, nullptr, false, 2},
        {{"--", "--null", "-j", "2"}, 1, nullptr, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(words_traced(c.words));
        Argv args(c.words);
        CommandLineScan scan = scan_command_line(args.argc(), args.argv());
        if (c.bad != nullptr) {
            ASSERT_NE(scan.bad_jobs, nullptr);
            EXPECT_STREQ(scan.bad_jobs, c.bad);
        } else {
            EXPECT_EQ(scan.bad_jobs, nullptr);
            EXPECT_EQ(scan.jobs, c.jobs);
        }
        EXPECT_EQ(scan.null_names, c.null_names);
        EXPECT_EQ(scan.documents, c.documents);
    }
}

// The names of a list are documents at the list's place, with the options before it.
TEST_F(CommandLine, TakesTheNamesOfAListInPlace)
{
    TempDir dir;
    std::string lines = dir.add("lines", "one.txt\n\ntwo words.txt\nlast.txt");
    std::string nul = dir.add("nul", std::string("x\ny.txt\0\0missing.txt\0", 20));
    ArgumentsTaken taken = take({"-r", "3", "a.txt", "--files-from=" + lines, "-r", "7", "b"});
    EXPECT_EQ(joined_paths(), "[a.txt][one.txt][two words.txt][last.txt][b]");
    ASSERT_EQ(checked.size(), 5u);
    EXPECT_EQ(checked[3].level, 3);
    EXPECT_EQ(checked[4].level, 7);
    EXPECT_EQ(taken.status, 0);

    checked.clear();
    taken = take({"--files-from", nul, "--null"});  // --null holds wherever it stands
    EXPECT_EQ(joined_paths(), "[x\ny.txt][missing.txt]");
    EXPECT_EQ(taken.status, 2);

    checked.clear();
    taken = take({"--files-from=" + nul});  // a NUL byte in a list of lines is refused
    EXPECT_EQ(joined_paths(), "[x]");
    EXPECT_EQ(taken.status, 2);

    checked.clear();
    taken = take({"--files-from=" + dir.file("absent"), "a.txt"});
    EXPECT_EQ(joined_paths(), "[a.txt]");
    EXPECT_EQ(taken.status, 2);  // the list could not be opened
    EXPECT_TRUE(taken.document_named);
}

TEST(SetProgramDir, IsTheDirectoryOfTheRunningProgram)
{
    set_program_dir("ignored/when/the/system/knows");
    std::string expected = TAVREL_BUILD_DIR "/tests";
    char resolved[PATH_CAPACITY];
    ASSERT_NE(realpath(expected.c_str(), resolved), nullptr);
    EXPECT_STREQ(program_dir, resolved);
}
