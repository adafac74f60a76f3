// Golden runs of build/tavrel -b, -l and the other formats: sample documents
// kept beside this file and the examples, checked with a small phrase list of
// our own, in a private copy directory with no user configuration; standard
// output, standard error and the exit status must equal the kept files byte
// for byte. TAVREL_UPDATE_GOLDEN=1 rewrites the kept files from the program
// (then check them by hand) and skips the comparison.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"

namespace {

const std::string SOURCE = std::string(TAVREL_SOURCE_DIR) + "/tests/batch";

struct GoldenCase {
    const char* name;
    std::vector<std::string> arguments;  // after the mode option
};

const GoldenCase CASES[] = {
    {"clean", {"clean.txt"}},
    {"letter", {"letter.txt"}},
    {"balance", {"balance.txt"}},
    {"several", {"clean.txt", "missing.txt", "letter.txt"}},
    {"high-level", {"-r", "9", "letter.txt"}},
};

// The formats' own cases: a document with a problem of every rule the default
// settings show, the examples, and a run with a document missing.
const GoldenCase FORMAT_CASES[] = {
    {"every-rule", {"every-rule.txt"}},
    {"examples",
     {"examples/clean.txt", "examples/letter.txt", "examples/report.txt", "examples/wordy.txt"}},
    {"several", {"clean.txt", "missing.txt", "letter.txt"}},
};

const char* const DOCUMENTS[] = {"clean.txt", "letter.txt", "balance.txt", "every-rule.txt"};
const char* const EXAMPLES[] = {"clean.txt", "letter.txt", "report.txt", "wordy.txt"};

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;
};

std::set<std::string> names_in(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* listing = opendir(dir.c_str())) {
        while (dirent* entry = readdir(listing))
            if (entry->d_name[0] != '.')
                names.insert(entry->d_name);
        closedir(listing);
    }
    return names;
}

// Run a program with the given arguments, directory and environment; its
// standard input is /dev/null. Killed after a minute.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd, const std::vector<std::string>& env,
              const std::string& scratch)
{
    RunResult result;
    std::string out_path = scratch + "/stdout";
    std::string err_path = scratch + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return result;
    }
    int status = 0;
    time_t deadline = time(nullptr) + 60;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (time(nullptr) > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << program << " did not finish within a minute";
            return result;
        }
        usleep(2000);
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = file_bytes(out_path);
    result.err = file_bytes(err_path);
    return result;
}

class BatchGolden : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        root = temp.path();
        for (const char* sub : {"/bin", "/home", "/work", "/scratch"})
            ASSERT_EQ(mkdir((root + sub).c_str(), 0755), 0);
        // A copy of the program, so that its directory holds our configuration
        // and phrase file and nothing of the build tree's.
        program = root + "/bin/tavrel";
        ASSERT_TRUE(write_bytes(program, file_bytes(TAVREL_BINARY)));
        ASSERT_EQ(chmod(program.c_str(), 0755), 0);
        RunResult packed = run(std::string(TAVREL_BUILD_DIR) + "/tavrel-phrases",
                               {"pack", SOURCE + "/phrases.txt", root + "/bin/golden.tvp"}, root,
                               environment(), root + "/scratch");
        ASSERT_EQ(packed.status, 0) << packed.err;
        ASSERT_TRUE(write_bytes(root + "/bin/tavrel.inf", "PATTERN_FILE=golden.tvp\n"));
        for (const char* name : DOCUMENTS)
            ASSERT_TRUE(
                write_bytes(root + "/work/" + name, file_bytes(SOURCE + "/documents/" + name)));
        ASSERT_EQ(mkdir((root + "/work/examples").c_str(), 0755), 0);
        for (const char* name : EXAMPLES)
            ASSERT_TRUE(
                write_bytes(root + "/work/examples/" + name,
                            file_bytes(std::string(TAVREL_SOURCE_DIR) + "/examples/" + name)));
    }

    std::vector<std::string> environment() const
    {
        return {"PATH=/usr/bin:/bin", "HOME=" + root + "/home",
                "XDG_CONFIG_HOME=" + root + "/home/.config", "LC_ALL=C"};
    }

    RunResult run_case(const std::string& option, const GoldenCase& c)
    {
        std::vector<std::string> args{option};
        args.insert(args.end(), c.arguments.begin(), c.arguments.end());
        return run(program, args, root + "/work", environment(), root + "/scratch");
    }

    // Each case run with the option, against the kept files named with suffix.
    template <size_t N>
    void check_mode(const std::string& option, const GoldenCase (&cases)[N],
                    const std::string& suffix)
    {
        bool update = getenv("TAVREL_UPDATE_GOLDEN") != nullptr;
        for (const GoldenCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + option);
            RunResult result = run_case(option, c);
            std::string kept = SOURCE + "/expected/" + c.name + "." + suffix;
            if (update) {
                ASSERT_TRUE(write_bytes(kept + ".stdout", result.out));
                ASSERT_TRUE(write_bytes(kept + ".stderr", result.err));
                ASSERT_TRUE(write_bytes(kept + ".status", std::to_string(result.status) + "\n"));
                continue;
            }
            EXPECT_EQ(result.out, file_bytes(kept + ".stdout"));
            EXPECT_EQ(result.err, file_bytes(kept + ".stderr"));
            EXPECT_EQ(std::to_string(result.status) + "\n", file_bytes(kept + ".status"));
            std::set<std::string> documents(std::begin(DOCUMENTS), std::end(DOCUMENTS));
            documents.insert("examples");
            EXPECT_EQ(names_in(root + "/work"), documents) << "a batch run left a file behind";
        }
        if (update)
            GTEST_SKIP() << "expected files rewritten; check them by hand";
    }

    TempDir temp;
    std::string root;
    std::string program;
};

TEST_F(BatchGolden, ReportOnStandardOutput) { check_mode("-b", CASES, "b"); }

TEST_F(BatchGolden, OneLinePerProblem) { check_mode("-l", CASES, "l"); }

TEST_F(BatchGolden, JsonLines) { check_mode("--format=json", FORMAT_CASES, "json"); }

TEST_F(BatchGolden, GithubWorkflowCommands)
{
    check_mode("--format=github", FORMAT_CASES, "github");
}

TEST_F(BatchGolden, SarifLog) { check_mode("--format=sarif", FORMAT_CASES, "sarif"); }

// The formats named as the classic options are those options' output, byte for byte.
TEST_F(BatchGolden, LinesAndReportFormatsAreTheClassicOptions)
{
    struct Pair {
        const char* option;
        const char* format;
    };
    for (const Pair& p : {Pair{"-l", "--format=lines"}, Pair{"-b", "--format=report"}}) {
        for (const GoldenCase& c : FORMAT_CASES) {
            SCOPED_TRACE(std::string(c.name) + " " + p.format);
            RunResult classic = run_case(p.option, c);
            RunResult named = run_case(p.format, c);
            EXPECT_FALSE(classic.out.empty());
            EXPECT_EQ(named.out, classic.out);
            EXPECT_EQ(named.err, classic.err);
            EXPECT_EQ(named.status, classic.status);
        }
    }
}

}  // namespace
