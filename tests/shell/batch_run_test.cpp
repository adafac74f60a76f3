// The built program without a screen: --help, --version, batch mode and its
// exit statuses, and the refusal to start the screen on something that is not
// a terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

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

// The system calls of a batch check, as strace -y shows them (each descriptor
// with its file's name): one line a call.
std::vector<std::string> traced_calls(const TempDir& dir, const std::string& args)
{
    std::string command =
        "cd " + shell_quote(dir.path()) + " && strace -f -y -o calls.log -e trace=%file,%desc " +
        shell_quote(TAVREL_BINARY) + " " + args + " < /dev/null > out.txt 2> err.txt";
    int rc = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(rc)) << command;
    std::vector<std::string> lines;
    std::string log = dir.read("calls.log");
    for (size_t at = 0, end; at < log.size(); at = end + 1) {
        end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        lines.push_back(log.substr(at, end - at));
    }
    return lines;
}

int calls_naming(const std::vector<std::string>& calls, const std::string& call,
                 const std::string& name)
{
    int n = 0;
    for (const std::string& line : calls)
        n += line.find(call + "(") != std::string::npos && line.find(name) != std::string::npos;
    return n;
}

}  // namespace

// A tree of small documents is read with one read of each document's bytes (the
// look at its encoding included) and one that finds its end, and no probe for a
// report name that -l never writes.
TEST(BatchRun, EachSmallDocumentIsReadOnceAndNoReportNameIsProbed)
{
    ASSERT_EQ(std::system("command -v strace > /dev/null"), 0) << "strace is needed";
    TempDir dir;
    ASSERT_TRUE(dir.write("ascii.txt", "The the cat sat on the mat.\n"));
    ASSERT_TRUE(dir.write("utf8.txt", "The caf\xC3\xA9 was was warm.\n"));
    ASSERT_TRUE(dir.write("empty.txt", ""));
    std::vector<std::string> calls = traced_calls(dir, "-l -r 0 ascii.txt utf8.txt empty.txt");
    // Column 11 of the line, counted in characters: the document was read as UTF-8.
    EXPECT_NE(dir.read("out.txt").find("utf8.txt:1:11:"), std::string::npos) << dir.read("out.txt");
    for (const char* name : {"/ascii.txt>", "/utf8.txt>", "/empty.txt>"}) {
        SCOPED_TRACE(name);
        int reads = calls_naming(calls, "pread64", name) + calls_naming(calls, "read", name);
        // Its bytes, then the read that finds its end; an empty file's first read finds it.
        EXPECT_EQ(reads, std::string(name) == "/empty.txt>" ? 1 : 2);
    }
    for (const char* probe : {"ascii.T01", "utf8.T01", "empty.T01"})
        EXPECT_EQ(calls_naming(calls, "", probe), 0) << probe;
}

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

namespace {

// The same run with input_command's output piped into standard input.
RunResult run_piped(const TempDir& dir, const std::string& input_command, const std::string& args)
{
    std::string command = "cd " + shell_quote(dir.path()) + " && " + input_command +
                          " | env HOME=" + shell_quote(dir.path()) +
                          " XDG_CONFIG_HOME=" + shell_quote(dir.file("config")) + " " +
                          shell_quote(TAVREL_BINARY) + " " + args + " > out.txt 2> err.txt";
    int rc = std::system(command.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, dir.read("out.txt"), dir.read("err.txt")};
}

// text with every "from" replaced by "to".
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(CommandLineMistakes, AreToldAndStopABatchRunBeforeAnyCheck)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("doubled.txt", "The the cat sat on the mat.\n"));
    struct Case {
        const char* args;
        const char* err;
    } cases[] = {
        {"-b -x doubled.txt", "tavrel: unknown option '-x'\n"},
        {"-l --bogus=1 doubled.txt", "tavrel: unknown option '--bogus'\n"},
        {"-b doubled.txt -r", "tavrel: option '-r' needs a value\n"},
        {"-b doubled.txt -Target", "tavrel: option '-Target' needs a value\n"},
        {"-b doubled.txt --stdin-name", "tavrel: option '--stdin-name' needs a value\n"},
        {"-b --config= doubled.txt", "tavrel: option '--config' needs a value\n"},
        {"-b --version=2 doubled.txt", "tavrel: option '--version' takes no value\n"},
        {"-q -b -z doubled.txt", "tavrel: unknown option '-q'\ntavrel: unknown option '-z'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = run(dir, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");  // nothing was checked
    }
}

TEST(CommandLineMistakes, ClassicOptionsKeepWorkingAndDashHIsHelp)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("doubled.txt", "The the cat sat on the mat.\n"));
    ASSERT_TRUE(dir.write("-x", "The the cat sat on the mat.\n"));
    std::string help = run(dir, "--help").out;
    struct Case {
        const char* args;
        int status;
        bool help;
    } cases[] = {
        {"-h", 0, true},
        {"-H doubled.txt", 0, true},
        {"-help", 0, true},
        {"-B -Reporting 0 doubled.txt", 1, false},
        {"-lines -t 12 -r 0 doubled.txt", 1, false},
        {"-b -r 0 -- -x", 1, false},  // after "--" an option-like name is a document
        {"-b -r 9 doubled.txt", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = run(dir, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out == help, c.help);
    }
}

TEST(BatchRun, ErrorOpeningSaysWhy)
{
    TempDir dir;
    dir.make_dir("folder");
    ASSERT_TRUE(dir.write("locked.txt", "Text.\n"));
    ASSERT_EQ(std::system(("mkfifo " + shell_quote(dir.file("fifo"))).c_str()), 0);
    struct Case {
        const char* args;
        const char* err;
    } cases[] = {
        {"-b notes.txt", "tavrel: Error opening notes.txt: No such file or directory\n"},
        {"-l folder", "tavrel: Error opening folder: Is a directory\n"},
        {"-l fifo", "tavrel: Error opening fifo: Not a regular file\n"},
        {"-l missing/notes.txt",
         "tavrel: Error opening missing/notes.txt: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = run(dir, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
    }
}

// A pipe into "-" gives what the file gives, under the name "-" or --stdin-name;
// the report's context lines are read back from standard input as from a file.
TEST(StandardInput, APipeIsCheckedAsTheFileIs)
{
    TempDir dir;
    std::string letter = std::string(TAVREL_SOURCE_DIR) + "/examples/letter.txt";
    ASSERT_TRUE(dir.write("letter.txt", [&] {
        std::FILE* f = std::fopen(letter.c_str(), "rb");
        std::string bytes;
        for (int c; f != nullptr && (c = std::fgetc(f)) != EOF;)
            bytes += static_cast<char>(c);
        if (f != nullptr)
            std::fclose(f);
        return bytes;
    }()));
    for (const char* mode : {"-l", "-b"}) {
        SCOPED_TRACE(mode);
        RunResult file = run(dir, std::string(mode) + " -r 0 letter.txt");
        ASSERT_EQ(file.status, 1) << file.err;
        ASSERT_GT(line_count(file.out), 10);
        RunResult named =
            run_piped(dir, "cat letter.txt", std::string(mode) + " -r 0 --stdin-name=letter.txt -");
        EXPECT_EQ(named.status, 1) << named.err;
        EXPECT_EQ(named.out, file.out);
        RunResult plain = run_piped(dir, "cat letter.txt", std::string(mode) + " -r 0 -");
        EXPECT_EQ(plain.out, replaced(file.out, "letter.txt", "-"));
        EXPECT_EQ(plain.err, "");
    }
    // Standard input that is a file is read the same way, and "-" stays standard
    // input after "--"; a second "-" finds it used up.
    RunResult redirected = run_piped(dir, "true", "-l -r 0 -- - < letter.txt");
    EXPECT_EQ(redirected.out, replaced(run(dir, "-l -r 0 letter.txt").out, "letter.txt", "-"));
    RunResult twice = run_piped(dir, "cat letter.txt", "-b -r 0 - -");
    EXPECT_NE(twice.out.find("The document contains 0 words"), std::string::npos) << twice.out;
}

// Project files through the real program: relative names as found, messages
// once a file, the document's own folder for each document, --config, and
// --check-config's statuses.
TEST(ProjectSettings, EachDocumentHasItsFolderSettingsAndFaultsAreToldAsFound)
{
    TempDir dir;
    const std::string doubled = "The the cat sat on the mat.\n";
    ASSERT_TRUE(dir.write(".tavrel.inf", "REPORTING_LEVEL=9\nreporting_level=0\n"));
    ASSERT_TRUE(dir.write("loud/.tavrel.inf", "REPORTING_LEVEL=0\n"));
    ASSERT_TRUE(dir.write("quiet.txt", doubled));
    ASSERT_TRUE(dir.write("loud/deep/a.txt", doubled));
    ASSERT_TRUE(dir.write("loud/deep/b.txt", doubled));
    RunResult r = run(dir, "-l quiet.txt loud/deep/a.txt quiet.txt loud/deep/b.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "loud/deep/a.txt:1:1: warning: Doubled word: Delete one word [The the] "
                     "(doubled-word)\n"
                     "loud/deep/b.txt:1:1: warning: Doubled word: Delete one word [The the] "
                     "(doubled-word)\n");
    EXPECT_EQ(r.err, "tavrel: .tavrel.inf:2: unknown key 'reporting_level'\n");
    // From a folder below, the name is relative to the current folder still.
    std::string command = "cd " + shell_quote(dir.file("loud/deep")) + " && " +
                          shell_quote(TAVREL_BINARY) + " -l ../../quiet.txt 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = "";
    EXPECT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    EXPECT_STREQ(line, "tavrel: ../../.tavrel.inf:2: unknown key 'reporting_level'\n");
    // The command line wins over the project file; --config replaces the search.
    EXPECT_EQ(run(dir, "-l -r 0 quiet.txt").status, 1);
    EXPECT_EQ(run(dir, "-l -r 9 loud/deep/a.txt").status, 0);
    ASSERT_TRUE(dir.write("ci.inf", "REPORTING_LEVEL=0\n"));
    RunResult named = run(dir, "-l --config=ci.inf quiet.txt");
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.err, "");
    RunResult missing = run(dir, "-l --config=none.inf quiet.txt");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "tavrel: none.inf: No such file or directory\n");
    EXPECT_EQ(missing.out, "");
}

TEST(ProjectSettings, CheckConfigListsTheFilesOfTheCurrentFolder)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("config/tavrel/tavrel.inf", "REPORTING_LEVEL=3\n"));
    dir.make_dir("clean/sub");
    ASSERT_TRUE(dir.write("clean/.tavrel.inf", "STRICT_WORDS=N\n"));
    ASSERT_TRUE(dir.write("faulty/.tavrel.inf", "STRICT_WORDS=N\nBAD\n"));
    dir.make_dir("unreadable/.tavrel.inf");
    std::string user = dir.file("config/tavrel/tavrel.inf");
    struct Case {
        std::string folder;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"clean/sub", 0, user + "\n../.tavrel.inf\n", ""},
        {"faulty", 1, user + "\n.tavrel.inf\n",
         "tavrel: .tavrel.inf:2: malformed line (NAME=value expected)\n"},
        {"unreadable", 2, user + "\n", "tavrel: .tavrel.inf: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::string command = "cd " + shell_quote(dir.file(c.folder)) +
                              " && env XDG_CONFIG_HOME=" + shell_quote(dir.file("config")) + " " +
                              shell_quote(TAVREL_BINARY) + " --check-config > " +
                              shell_quote(dir.file("out.txt")) + " 2> " +
                              shell_quote(dir.file("err.txt"));
        int rc = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, c.status);
        EXPECT_EQ(dir.read("out.txt"), c.out);
        EXPECT_EQ(dir.read("err.txt"), c.err);
    }
}

// The markup kind chosen on the command line holds for the documents after it
// whatever their folders' settings, and standard input takes its kind from its name.
TEST(MarkupOption, HoldsForTheDocumentsAfterItAndNamesStandardInput)
{
    TempDir dir;
    const std::string document = "Run `make.all` now.\n";
    ASSERT_TRUE(dir.write(".tavrel.inf", "REPORTING_LEVEL=0\n"));
    ASSERT_TRUE(dir.write("notes.txt", document));
    ASSERT_TRUE(dir.write("notes.md", document));
    RunResult r = run(dir, "-l notes.txt notes.md --markup=markdown notes.txt --markup=text "
                           "notes.md");
    EXPECT_EQ(r.err, "");
    // The first of each pair is read as its name says, the second as the option says.
    EXPECT_EQ(r.out, "notes.txt:1:5: warning: Missing or incorrect spacing: Insert space as "
                     "needed [`make.all`] (spacing)\n"
                     "notes.md:1:5: warning: Missing or incorrect spacing: Insert space as "
                     "needed [`make.all`] (spacing)\n");
    RunResult piped = run_piped(dir, "cat notes.txt", "-l --stdin-name=piped.md -");
    EXPECT_EQ(piped.out, "") << piped.out;
    EXPECT_EQ(piped.status, 0);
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
        {"-l --format= doubled.txt", "tavrel: option '--format' needs a value\n"},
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

// The second start takes the phrase table from the image the first one left in
// the cache directory (the phrase file is not opened), and checks alike.
TEST(PhraseImage, AStartFromTheImageChecksAsOneThatReadTheFile)
{
    TempDir dir;
    std::string phrases = std::string(TAVREL_BUILD_DIR) + "/tavrel.tvp";
    // An image is made only of a phrase file that has not changed for a moment.
    for (struct stat st; stat(phrases.c_str(), &st) == 0 && std::time(nullptr) - st.st_ctime < 3;)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string examples = std::string(TAVREL_SOURCE_DIR) + "/examples/";
    std::string args = "-l " + shell_quote(examples + "wordy.txt") + " " +
                       shell_quote(examples + "letter.txt") + " --format=json " +
                       shell_quote(examples + "report.txt");
    RunResult read_file = run(dir, args);
    EXPECT_EQ(read_file.err, "");
    ASSERT_TRUE(dir.exists(".cache/tavrel"));
    EXPECT_NE(read_file.out.find("Wordy"), std::string::npos);

    std::string command = "cd " + shell_quote(dir.path()) + " && HOME=" + shell_quote(dir.path()) +
                          " XDG_CONFIG_HOME=" + shell_quote(dir.file("config")) +
                          " strace -f -o calls.log -e trace=openat " + shell_quote(TAVREL_BINARY) +
                          " " + args + " < /dev/null > out.txt 2> err.txt";
    int rc = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read_file.status);
    EXPECT_EQ(dir.read("out.txt"), read_file.out);
    EXPECT_EQ(dir.read("err.txt"), "");
    std::string calls = dir.read("calls.log");
    EXPECT_NE(calls.find(dir.file(".cache/tavrel/phrases-")), std::string::npos) << calls;
    EXPECT_EQ(calls.find("tavrel.tvp"), std::string::npos) << calls;
}
