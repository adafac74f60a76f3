// The program under valgrind's memcheck: a batch check of each sample document
// must run without a single memory error.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_support.h"
#include "support/temp_dir.h"

namespace {

// Gathers the sample paths and passes them all to a single valgrind run, then judges that run by
// its exit status, its standard error and the finish message expected for each path. An unreadable
// folder yields an empty list, which the test rejects before starting valgrind.
std::vector<std::string> sample_documents()
{
    std::vector<std::string> names;
    std::string folder = std::string(TAVREL_SOURCE_DIR) + "/examples";
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // The size test keeps the unsigned subtraction from wrapping on short names; a bare
            // ".txt" is left out too.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
                names.push_back(folder + "/" + name);
        }
        closedir(d);
    }
    // readdir promises no order, so sorting keeps the argument order the same between runs.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Memcheck, BatchCheckOfEverySampleHasNoMemoryError)
{
    if (!have_run_program("valgrind"))
        GTEST_SKIP() << "valgrind is not installed";
    std::vector<std::string> documents = sample_documents();
    ASSERT_FALSE(documents.empty()) << "no examples/*.txt";
    TempDir dir;
    RunOptions options;
    options.home = dir.make_dir("home");
    options.directory = dir.path();
    options.timeout_ms = 240000;
    // With errors found, valgrind exits with 99; otherwise it passes on the program's own status.
    // --quiet drops the banner, whose "==" prefix would trip the check on standard error below.
    std::vector<std::string> argv = {"valgrind", "--error-exitcode=99", "--leak-check=no",
                                     "--quiet",  TAVREL_BINARY,         "-b"};
    argv.insert(argv.end(), documents.begin(), documents.end());
    RunResult r = run_program(argv, options);
    // Must precede the expectations, which such a build could fail for reasons unrelated to the
    // documents.
    if (r.err.find("AddressSanitizer") != std::string::npos ||
        r.err.find("ASan runtime does not come first") != std::string::npos)
        GTEST_SKIP() << "this build uses AddressSanitizer, which cannot run under valgrind";
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.status, 99) << r.err;
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.err;
    EXPECT_EQ(r.err.find("=="), std::string::npos) << r.err;
    EXPECT_EQ(static_cast<size_t>(std::count_if(documents.begin(), documents.end(),
                                                [&](const std::string& d) {
                                                    return r.out.find("Finished Checking " + d) !=
                                                           std::string::npos;
                                                })),
              documents.size())
        << r.out;
}

}  // namespace
