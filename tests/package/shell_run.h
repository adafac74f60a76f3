// Commands run through the shell for the installing and packaging tests, and
// the build tree installed into a prefix.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"

struct RunResult {
    int status;          // exit status, or -1 when the command could not be run
    std::string output;  // standard output and standard error
};

RunResult run_shell(const std::string& command);
// The text of a file that may be stored compressed as path.gz.
std::string read_maybe_gzipped(const std::string& path);
// cmake --install of the build tree into prefix; a failure is the test's.
::testing::AssertionResult install_into(const std::string& prefix);
// cpack -G DEB of the build tree into directory; deb is the package's path.
::testing::AssertionResult build_package(const std::string& directory, std::string& deb);
