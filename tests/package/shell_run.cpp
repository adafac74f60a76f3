/*
 * Runs shell commands through popen, collecting output and exit status in a RunResult. The install
 * and package helpers turn a nonzero status into a failed assertion that carries the command's
 * output.
 */
#include "package/shell_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "support/tmux_session.h"

RunResult run_shell(const std::string& command)
{
    RunResult result{-1, ""};
    // The redirection binds to the last command of a list: in "cd X && cpack", only cpack's errors
    // are captured.
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t n;
    // Appending by count keeps zero bytes, and draining the pipe before pclose lets the command
    // finish writing.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int status = pclose(pipe);
    // A shell killed by a signal has no exit code, so status stays -1.
    if (status != -1 && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

std::string read_maybe_gzipped(const std::string& path)
{
    if (access((path + ".gz").c_str(), R_OK) == 0)
        return run_shell("gzip -dc " + shell_quote(path + ".gz")).output;
    return file_bytes(path);
}

::testing::AssertionResult install_into(const std::string& prefix)
{
    RunResult r = run_shell(shell_quote(TAVREL_CMAKE) + " --install " +
                            shell_quote(TAVREL_BUILD_DIR) + " --prefix " + shell_quote(prefix));
    if (r.status != 0)
        return ::testing::AssertionFailure() << "cmake --install failed:\n" << r.output;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult build_package(const std::string& directory, std::string& deb)
{
    RunResult built = run_shell("cd " + shell_quote(TAVREL_BUILD_DIR) + " && " +
                                shell_quote(TAVREL_CPACK) + " -G DEB -B " + shell_quote(directory));
    if (built.status != 0)
        return ::testing::AssertionFailure() << "cpack failed:\n" << built.output;
    // The glob stays outside the quotes so that the shell expands it; without a match ls fails.
    RunResult found = run_shell("ls " + shell_quote(directory) + "/*.deb");
    if (found.status != 0)
        return ::testing::AssertionFailure() << "no package:\n" << found.output;
    // With several packages, the first that ls lists is taken.
    deb = found.output.substr(0, found.output.find('\n'));
    return ::testing::AssertionSuccess();
}
