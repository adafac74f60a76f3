// The built program without a screen: --help, --version, batch mode and its
// exit statuses, and the refusal to start the screen on something that is not
// a terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Run build/tavrel with args (already quoted for sh) in dir, no terminal
// anywhere, a private HOME, and standard input from /dev/null.
RunResult run(const TempDir& dir, const std::string& args)
{
    std::string command =
        "cd " + shell_quote(dir.path()) + " && env -u NO_COLOR HOME=" + shell_quote(dir.path()) +
        " XDG_CONFIG_HOME=" + shell_quote(dir.file("config")) + " " + shell_quote(TAVREL_BINARY) +
        " " + args + " < /dev/null > out.txt 2> err.txt";
    int rc = std::system(command.c_str());
    RunResult result{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, dir.read("out.txt"),
                     dir.read("err.txt")};
    return result;
}

int line_count(const std::string& text)
{
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

}  // namespace

TEST(ProgramOptions, HelpDescribesEveryOptionAndExitsCleanly)
{
    TempDir dir;
    RunResult r = run(dir, "--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* part : {"-r N", "-t X", "-b", "-l", "--format=FORMAT", "json", "github",
                             "sarif", "--fail-level=LEVEL", "--version", "tavrel.inf",
                             "XDG_CONFIG_HOME", "/etc/tavrel", "Exit status"}) {
        SCOPED_TRACE(part);
        EXPECT_NE(r.out.find(part), std::string::npos);
    }
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

TEST(ProgramOptions, VersionPrintsOneLine)
{
    TempDir dir;
    RunResult r = run(dir, "--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "tavrel 1.00\n");
}

TEST(ProgramOptions, HelpOnAFullOutputIsAnError)
{
    TempDir dir;
    std::string command =
        shell_quote(TAVREL_BINARY) + " --help > /dev/full 2> " + shell_quote(dir.file("err.txt"));
    int rc = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 2);
    EXPECT_NE(dir.read("err.txt").find("error writing"), std::string::npos);
}

TEST(ScreenRefusal, NotATerminalGivesOneLineAndStatusTwo)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("doc.txt", "A plain sentence.\n"));
    RunResult r = run(dir, "doc.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_EQ(r.out, "");  // nothing drawn into the pipe
}

TEST(BatchRun, NoDocumentNamedIsAnError)
{
    TempDir dir;
    RunResult r = run(dir, "-b -r 3");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no document"), std::string::npos) << r.err;
}

TEST(BatchRun, ExitStatusFollowsTheWorstDocument)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("clean.txt", "The cat sat on the mat. It was warm.\n"));
    ASSERT_TRUE(dir.write("doubled.txt", "The the cat sat on the mat.\n"));
    struct Case {
        const char* args;
        int status;
    } cases[] = {
        {"-b clean.txt", 0},
        {"clean.txt -b", 0},
        {"-b -r 0 doubled.txt", 1},
        {"-b -r 0 doubled.txt missing.txt", 2},
        {"-b missing.txt clean.txt", 2},
        {"-b .", 2},  // a directory is not a document
        {"-l -r 0 doubled.txt", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = run(dir, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
    }
}

TEST(BatchRun, DoubleDashMakesAnOptionLikeNameADocument)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("-r", "The the cat.\n"));
    RunResult r = run(dir, "-b -r 0 -- -r");
    EXPECT_EQ(r.status, 1) << r.err;
}

// --fail-level sets the lowest level of a reported problem that fails the run;
// problems below it are still reported.
TEST(BatchRun, FailLevelChoosesWhichProblemsFailTheRun)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("clean.txt", "The cat sat on the mat. It was warm.\n"));
    ASSERT_TRUE(dir.write("doubled.txt", "The the cat sat on the mat.\n"));
    struct Case {
        const char* severity;  // WORD_USAGE_SEVERITY of the configuration
        const char* args;
        int status;
    } cases[] = {
        {"5", "-l doubled.txt", 1},
        {"5", "-l --fail-level=note doubled.txt", 1},
        {"5", "-l --fail-level=warning doubled.txt", 1},
        {"5", "-l --fail-level=error doubled.txt", 0},
        {"5", "--fail-level error -b doubled.txt missing.txt", 2},
        {"8", "-l --fail-level=error doubled.txt", 1},
        {"8", "--format=json --fail-level=error doubled.txt clean.txt", 1},
        {"2", "-r 0 -l --fail-level=warning doubled.txt", 0},
        {"2", "-r 0 -l doubled.txt", 1},
        {"5", "-l --fail-level=error clean.txt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.severity) + " " + c.args);
        ASSERT_TRUE(dir.write("config/tavrel/tavrel.inf",
                              std::string("WORD_USAGE_SEVERITY=") + c.severity + "\n"));
        RunResult r = run(dir, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (std::string(c.args).find("doubled") != std::string::npos) {
            EXPECT_NE(r.out.find("Doubled word"), std::string::npos) << r.out;
        }
    }
}

// A format alone makes a batch run, standard output no terminal being no
// refusal; a format or level that does not exist stops the run before any check.
TEST(BatchRun, FormatChoosesTheOutputAndBadValuesAreErrors)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("doubled.txt", "The the cat sat on the mat.\n"));
    RunResult json = run(dir, "--format=json doubled.txt");
    EXPECT_EQ(json.status, 1) << json.err;
    EXPECT_EQ(json.out.rfind("{\"type\":\"problem\",\"file\":\"doubled.txt\",\"line\":1", 0), 0u)
        << json.out;
    RunResult spaced = run(dir, "--format github doubled.txt");
    EXPECT_EQ(spaced.out.rfind("::warning file=doubled.txt,line=1,col=1,", 0), 0u) << spaced.out;
    // The format wins over -b and -l, wherever they stand.
    EXPECT_EQ(run(dir, "-b --format=lines doubled.txt -l").out, run(dir, "-l doubled.txt").out);

    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--format=xml doubled.txt",
         "tavrel: unknown format 'xml' (lines, report, json, github, sarif)\n"},
        {"--format= doubled.txt",
         "tavrel: unknown format '' (lines, report, json, github, sarif)\n"},
        {"--format=\"$(printf 'a\\033b')\" doubled.txt",
         "tavrel: unknown format 'a\\x1bb' (lines, report, json, github, sarif)\n"},
        {"-l --fail-level=fatal doubled.txt",
         "tavrel: unknown level 'fatal' (note, warning, error)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = run(dir, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}
