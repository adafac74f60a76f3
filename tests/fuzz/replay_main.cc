// Runs a fuzz target over files instead of under libFuzzer, so compilers without
// libFuzzer replay the seed corpus: every file named, and every file of every
// directory named (in name order), goes once through LLVMFuzzerTestOneInput.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_support.h"

namespace {

bool run_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fuzz_input_name = path.string();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    fuzz_input_name.clear();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE_OR_DIRECTORY...\n", argv[0]);
        return 2;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    int inputs = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        std::filesystem::path arg(argv[i]);
        if (!std::filesystem::is_directory(arg, error)) {
            ok = run_file(arg) && ok;
            ++inputs;
            continue;
        }
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, error))
            if (entry.is_regular_file(error))
                files.push_back(entry.path());
        if (error) {
            std::fprintf(stderr, "cannot list %s\n", arg.c_str());
            ok = false;
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            ok = run_file(file) && ok;
            ++inputs;
        }
    }
    std::fprintf(stderr, "%s: %d inputs replayed\n", argv[0], inputs);
    return ok && inputs > 0 ? 0 : 1;
}
