// Building on a machine that has only a compiler, CMake and ncurses: the
// README's install lines build the program, its phrase file and its documents
// without GoogleTest and Google Benchmark, and scripts/run asks for nothing
// that only the tests use.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "package/shell_run.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

// Two jobs at most; Debug and no link-time optimisation keep the build short.
TEST(FreshBuild, ProgramBuildsAndInstallsWithoutTheTestLibraries)
{
    TempDir dir;
    std::string build = dir.file("build");
    RunResult configured =
        run_shell(shell_quote(TAVREL_CMAKE) + " -S " + shell_quote(TAVREL_SOURCE_DIR) + " -B " +
                  shell_quote(build) + " -DCMAKE_CXX_COMPILER=" + shell_quote(TAVREL_CXX) +
                  " -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"
                  " -DCMAKE_BUILD_TYPE=Debug -DTAVREL_LTO=OFF");
    ASSERT_EQ(configured.status, 0) << configured.output;
    EXPECT_NE(configured.output.find("GoogleTest not found: the tests are not built"),
              std::string::npos)
        << configured.output;
    EXPECT_NE(configured.output.find("Google Benchmark not found: the benchmarks are not built"),
              std::string::npos)
        << configured.output;

    RunResult built =
        run_shell(shell_quote(TAVREL_CMAKE) + " --build " + shell_quote(build) + " -j2");
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_EQ(access((build + "/tavrel").c_str(), X_OK), 0);
    EXPECT_EQ(access((build + "/tavrel.tvp").c_str(), R_OK), 0);
    EXPECT_FALSE(dir.exists("build/tests")) << "no test was built";
    EXPECT_FALSE(dir.exists("build/bench")) << "no benchmark was built";

    // The program built there finds its packed phrase list.
    ASSERT_TRUE(dir.write("memo.txt", "We left early in order to catch the train.\n"));
    RunResult checked =
        run_shell("cd " + shell_quote(dir.path()) +
                  " && env -u XDG_CONFIG_HOME HOME=" + shell_quote(dir.file("home")) + " " +
                  shell_quote(build + "/tavrel") + " -l memo.txt");
    EXPECT_EQ(checked.status, 1) << checked.output;
    EXPECT_NE(checked.output.find("memo.txt:1:15: warning: Wordy"), std::string::npos)
        << checked.output;

    RunResult installed = run_shell(shell_quote(TAVREL_CMAKE) + " --install " + shell_quote(build) +
                                    " --prefix " + shell_quote(dir.file("prefix")));
    EXPECT_EQ(installed.status, 0) << installed.output;
    EXPECT_TRUE(dir.exists("prefix/bin/tavrel"));
    EXPECT_TRUE(dir.exists("prefix/share/man/man1/tavrel.1.gz"));
}

// A folder for PATH that holds the compiler, CMake and make, and no tmux.
::testing::AssertionResult make_build_tools_bin(const std::string& bin)
{
    for (const char* tool : {"cmake", "g++", "make", "pkg-config", "id"}) {
        RunResult found = run_shell("command -v " + std::string(tool));
        std::string path = found.output.substr(0, found.output.find('\n'));
        if (found.status != 0 || symlink(path.c_str(), (bin + "/" + tool).c_str()) != 0)
            return ::testing::AssertionFailure() << "cannot link " << tool << " into " << bin;
    }
    return ::testing::AssertionSuccess();
}

// scripts/deps sourced as scripts/run and scripts/test source it, with PATH the
// folder bin. Run as a user other than root, it names what is missing rather
// than installing it.
RunResult source_deps(const std::string& bin, const std::string& what)
{
    std::string as_user =
        geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    std::string script = ". " + shell_quote(std::string(TAVREL_SOURCE_DIR) + "/scripts/deps") +
                         " " + what + " && echo deps-ready";
    return run_shell(as_user + "env -i PATH=" + shell_quote(bin) + " /bin/bash -c " +
                     shell_quote(script));
}

TEST(BuildScripts, RunNeedsNoTmuxWhereTheTestsDo)
{
    if (geteuid() == 0 && !have_program("setpriv"))
        GTEST_SKIP() << "setpriv is not installed";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    std::string bin = dir.make_dir("bin");
    ASSERT_TRUE(make_build_tools_bin(bin));

    RunResult program = source_deps(bin, "program");
    EXPECT_EQ(program.status, 0) << program.output;
    EXPECT_NE(program.output.find("deps-ready"), std::string::npos) << program.output;
    EXPECT_EQ(program.output.find("tmux"), std::string::npos) << program.output;

    RunResult tests = source_deps(bin, "tests");
    EXPECT_EQ(tests.status, 1) << tests.output;
    EXPECT_NE(tests.output.find("Missing build dependencies:"), std::string::npos) << tests.output;
    EXPECT_NE(tests.output.find(" tmux"), std::string::npos) << tests.output;
}

}  // namespace
