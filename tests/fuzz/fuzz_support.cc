// The helpers shared by every fuzz target.
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "config/settings.h"
#include "phrases/scramble.h"
#include "ui/backend_memory.h"
#include "ui/console.h"
#include "ui/key_bar.h"
#include "ui/windows.h"

namespace {

std::string scratch_dir;

void remove_scratch_dir()
{
    std::error_code ignored;
    if (!scratch_dir.empty())
        std::filesystem::remove_all(scratch_dir, ignored);
}

// TMPDIR when the caller set one; else memory-backed when the machine has it,
// since every input is written to a file.
std::string scratch_parent()
{
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && tmp[0] == '/')
        return tmp;
    struct stat st;
    if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return "/tmp";
}

}  // namespace

std::string fuzz_input_name;

void fuzz_fail(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    if (!fuzz_input_name.empty())
        std::fprintf(stderr, "input: %s\n", fuzz_input_name.c_str());
    std::fflush(stderr);
    remove_scratch_dir();  // abort skips the exit handlers
    std::abort();
}

const std::string& fuzz_scratch_dir()
{
    if (scratch_dir.empty()) {
        std::string pattern = scratch_parent() + "/tavrel-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        scratch_dir = pattern;
        std::atexit(remove_scratch_dir);
    }
    return scratch_dir;
}

std::string fuzz_path(const char* name) { return fuzz_scratch_dir() + "/" + name; }

void fuzz_write_file(const std::string& path, const void* data, size_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        FUZZ_CHECK(n > 0);
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    FUZZ_CHECK(close(fd) == 0);
}

void fuzz_quiet_stdout()
{
    std::fflush(stdout);
    int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(dup2(fd, STDOUT_FILENO) == STDOUT_FILENO);
    close(fd);
}

void fuzz_reset_terminal()
{
    memory_backend_reset(true);
    memory_backend_set_endless(true);
}

void fuzz_start_program(const Output* mode)
{
    reset_settings();
    const std::string& dir = fuzz_scratch_dir();
    FUZZ_CHECK(dir.size() < sizeof program_dir);
    std::snprintf(program_dir, sizeof program_dir, "%s", dir.c_str());
    run_output = mode;
    fuzz_reset_terminal();
    console_reset();
    init_screen();
    init_key_bar();
}

std::string fuzz_phrase_list_path()
{
    std::string built = std::string(TAVREL_BUILD_DIR) + "/tavrel.tvp";
    struct stat st;
    if (stat(built.c_str(), &st) == 0)
        return built;
    std::ifstream in(std::string(TAVREL_SOURCE_DIR) + "/data/phrases.txt", std::ios::binary);
    if (!in)
        return "";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    reset_scramble();
    for (char& c : text)
        c = static_cast<char>(scramble_char(static_cast<unsigned char>(c)));
    std::string scrambled = fuzz_path("phrases.tvp");
    fuzz_write_file(scrambled, text.data(), text.size());
    return scrambled;
}
