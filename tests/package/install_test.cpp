// Installing: cmake --install into a temporary prefix gives a working program
// behind the bin link with its phrase file, cpack makes a Debian package with
// its dependencies that lintian finds no error in, and a user's own copy of the
// phrase list can be saved.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "package/shell_run.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

// The phrase-list command of the README's "Your own phrase list" section.
std::string documented_copy_command()
{
    std::istringstream readme(file_bytes(TAVREL_SOURCE_DIR "/README.md"));
    std::string line;
    bool in_section = false;
    while (std::getline(readme, line)) {
        if (line.rfind("## ", 0) == 0)
            in_section = line == "## Your own phrase list";
        if (in_section && line.rfind("    ", 0) == 0)
            return line.substr(4);
    }
    return "";
}

std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

struct FileState {
    bool exists;
    ino_t inode;
    std::string bytes;
};

FileState file_state(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return {false, 0, ""};
    return {true, st.st_ino, file_bytes(path)};
}

TEST(InstallTree, InstalledProgramRunsThroughTheBinLinkWithItsPhraseFile)
{
    TempDir dir;
    std::string prefix = dir.file("prefix");
    ASSERT_TRUE(install_into(prefix));
    const char* files[] = {"lib/tavrel/tavrel",
                           "lib/tavrel/tavrel.tvp",
                           "bin/tavrel-phrases",
                           "share/man/man1/tavrel.1.gz",
                           "share/man/man1/tavrel-phrases.1.gz",
                           "share/doc/tavrel/copyright",
                           "share/doc/tavrel/changelog.gz"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(access((prefix + "/" + file).c_str(), R_OK), 0);
    }
    EXPECT_EQ(access((prefix + "/lib/tavrel/tavrel").c_str(), X_OK), 0);
    char target[256] = {};
    ASSERT_GT(readlink((prefix + "/bin/tavrel").c_str(), target, sizeof target - 1), 0)
        << "bin/tavrel is a symbolic link";
    EXPECT_STREQ(target, "../lib/tavrel/tavrel");

    // No configuration anywhere: the program must find the phrase file beside itself,
    // not in the build tree.
    ASSERT_TRUE(dir.write("memo.txt", "We left early in order to catch the train.\n"));
    dir.make_dir("home");
    RunResult r = run_shell("cd " + shell_quote(dir.path()) +
                            " && env -u XDG_CONFIG_HOME HOME=" + shell_quote(dir.file("home")) +
                            " " + shell_quote(prefix + "/bin/tavrel") + " -b memo.txt");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Problem:     in order to"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Description: Wordy"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Error opening phrase file"), std::string::npos) << r.output;
}

bool can_build_packages()
{
    for (const char* tool : {TAVREL_CPACK, "dpkg-deb"}) {
        if (!have_program(tool))
            return false;
    }
    return true;
}

TEST(DebianPackage, DeclaresItsDependenciesAndHoldsTheFiles)
{
    if (!can_build_packages())
        GTEST_SKIP() << "cpack or dpkg-deb is not installed, so no package is built";
    TempDir dir;
    std::string deb;
    ASSERT_TRUE(build_package(dir.path(), deb));

    RunResult info = run_shell("dpkg-deb -I " + shell_quote(deb));
    ASSERT_EQ(info.status, 0) << info.output;
    size_t depends = info.output.find("\n Depends: ");
    ASSERT_NE(depends, std::string::npos) << info.output;
    std::string line =
        info.output.substr(depends + 1, info.output.find('\n', depends + 1) - depends - 1);
    for (const char* package : {"libc6", "libstdc++6", "libncursesw6"}) {
        EXPECT_NE(line.find(package), std::string::npos) << line;
    }
    EXPECT_NE(info.output.find(" Package: tavrel\n"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find(" Version: " TAVREL_VERSION "\n"), std::string::npos)
        << "the package has the version of the program:\n"
        << info.output;

    RunResult contents = run_shell("dpkg-deb -c " + shell_quote(deb));
    ASSERT_EQ(contents.status, 0) << contents.output;
    const char* entries[] = {" ./usr/lib/tavrel/tavrel\n",
                             " ./usr/lib/tavrel/tavrel.tvp\n",
                             " ./usr/bin/tavrel -> ../lib/tavrel/tavrel\n",
                             " ./usr/bin/tavrel-phrases\n",
                             " ./usr/share/man/man1/tavrel.1.gz\n",
                             " ./usr/share/man/man1/tavrel-phrases.1.gz\n",
                             " ./usr/share/doc/tavrel/copyright\n",
                             " ./usr/share/doc/tavrel/changelog.gz\n"};
    for (const char* entry : entries) {
        EXPECT_NE(contents.output.find(entry), std::string::npos) << entry << "\n"
                                                                  << contents.output;
    }
}

// Errors (E: lines) are faults that keep a package out of a Debian archive: a man
// page not compressed, no copyright file or change log, an empty description, a
// maintainer address at no real host.
TEST(DebianPackage, LintianFindsNoError)
{
    if (!can_build_packages())
        GTEST_SKIP() << "cpack or dpkg-deb is not installed, so no package is built";
    ASSERT_TRUE(have_program("lintian")) << "lintian is needed (scripts/test installs it)";
    TempDir dir;
    std::string deb;
    ASSERT_TRUE(build_package(dir.path(), deb));
    RunResult lint = run_shell("lintian --tag-display-limit 0 " + shell_quote(deb));
    std::istringstream lines(lint.output);
    std::string errors;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("E: ", 0) == 0)
            errors += line + "\n";
    EXPECT_EQ(errors, "") << lint.output;
    EXPECT_EQ(lint.status, 0) << lint.output;
}

TEST(UserPhraseFile, DocumentedCommandAndCopyShowInTheManPage)
{
    std::string command = documented_copy_command();
    ASSERT_FALSE(command.empty()) << "README.md has the command under \"Your own phrase list\"";
    EXPECT_NE(command.find("/usr/lib/tavrel/tavrel.tvp"), std::string::npos) << command;
    std::string page = replace_all(file_bytes(TAVREL_SOURCE_DIR "/man/tavrel.1"), "\\-", "-");
    EXPECT_NE(page.find("\n" + command + "\n"), std::string::npos)
        << "man/tavrel.1 shows the same command as README.md:\n"
        << command;
}

// A writer who cannot write the installed phrase file copies it as documented
// and saves through the pattern editor.
TEST(UserPhraseFile, SavingWritesTheCopyAndLeavesTheInstalledFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "running the program as another user needs root";
    if (!have_program("setpriv"))
        GTEST_SKIP() << "setpriv is not installed";
    const std::string user = "--reuid=65534 --regid=65534 --clear-groups";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    std::string prefix = dir.file("prefix");
    ASSERT_TRUE(install_into(prefix));
    std::string home = dir.make_dir("home");
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    std::string installed = prefix + "/lib/tavrel/tavrel.tvp";
    std::string as_user =
        "setpriv " + user + " env -u XDG_CONFIG_HOME HOME=" + shell_quote(home) + " ";
    ASSERT_NE(
        run_shell(as_user + "sh -c " + shell_quote("test -w " + shell_quote(installed))).status, 0)
        << "the installed phrase file must be read-only for the user";

    std::string command =
        replace_all(documented_copy_command(), "/usr/lib/tavrel", prefix + "/lib/tavrel");
    ASSERT_FALSE(command.empty());
    RunResult copied = run_shell(as_user + "sh -c " + shell_quote(command));
    ASSERT_EQ(copied.status, 0) << command << "\n" << copied.output;
    std::string copy = home + "/.config/tavrel/tavrel.tvp";
    EXPECT_EQ(file_bytes(home + "/.config/tavrel/tavrel.inf"), "PATTERN_FILE=" + copy + "\n");
    FileState before_installed = file_state(installed);
    FileState before_copy = file_state(copy);
    ASSERT_TRUE(before_copy.exists);
    EXPECT_EQ(before_copy.bytes, before_installed.bytes);

    std::string status = dir.file("status");
    TmuxSession session(
        program_command("setpriv", user + " " + shell_quote(prefix + "/bin/tavrel"), status),
        dir.path(), home);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for("F3 Patterns"));
    session.send_keys({"F3"});
    ASSERT_TRUE(session.wait_for("F5 Save"));
    session.send_keys({"F5"});
    // The save replaces the copy by a new file (a new inode) through its temporary file.
    for (int i = 0; i < 50 && file_state(copy).inode == before_copy.inode; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(session.screen().find("Error"), std::string::npos) << session.screen();
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for("F3 Patterns"));
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for("tavrel-ended"));

    FileState after_copy = file_state(copy);
    ASSERT_TRUE(after_copy.exists);
    EXPECT_NE(after_copy.inode, before_copy.inode) << "the copy was written";
    FileState after_installed = file_state(installed);
    EXPECT_EQ(after_installed.inode, before_installed.inode);
    EXPECT_EQ(after_installed.bytes, before_installed.bytes) << "the installed file is unchanged";
    // What was saved is a phrase file the tool reads back whole.
    RunResult unpacked = run_shell(shell_quote(prefix + "/bin/tavrel-phrases") + " unpack " +
                                   shell_quote(copy) + " -");
    EXPECT_EQ(unpacked.status, 0) << unpacked.output;
    EXPECT_NE(unpacked.output.find("\nin order to "), std::string::npos) << unpacked.output;
}

}  // namespace
