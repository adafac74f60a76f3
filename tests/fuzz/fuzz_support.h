// Shared pieces of the fuzz targets: a broken invariant aborts with its text, a
// private scratch directory, whole-file writes, quiet standard output and the
// program state every target starts from.
#pragma once
#include "check/outputs.h"
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The file being replayed, named when an invariant breaks (empty under libFuzzer).
extern std::string fuzz_input_name;

// Print the broken invariant and abort, so libFuzzer and the replay runner both see a crash.
[[noreturn]] void fuzz_fail(const char* condition, const char* file, int line);

#define FUZZ_CHECK(condition)                                                                      \
    ((condition) ? static_cast<void>(0) : fuzz_fail(#condition, __FILE__, __LINE__))

// A directory of this process's own, made on first use and removed at exit.
const std::string& fuzz_scratch_dir();
// A path inside the scratch directory.
std::string fuzz_path(const char* name);
// Replace the file's contents with the bytes; aborts when it cannot be written.
void fuzz_write_file(const std::string& path, const void* data, size_t size);
// Standard output goes to /dev/null from now on (batch runs write their report there).
void fuzz_quiet_stdout();
// The memory terminal with no script; past the end every key read gives Esc.
void fuzz_reset_terminal();
// Default settings, program_dir at the scratch directory, the run mode, the memory
// terminal, and the console, windows and key bar set up as at start-up.
void fuzz_start_program(const Output* mode);
// The phrase file the build made; failing that, the plain list scrambled into
// the scratch directory. Empty when neither can be had.
std::string fuzz_phrase_list_path();
