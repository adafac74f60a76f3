// Batch runs on worker processes (-j N): the documents are checked side by side
// and their output comes out as one process would write it.
#pragma once
#include <cstdint>

#include "shell/startup.h"

// Take the command line as take_arguments does, checking its documents on up
// to jobs worker processes (0: one per core). Standard output, standard error
// and the status are those of the run in one process, in command-line order.
// A document checked in this process (standard input, or when no worker can be
// started) goes through check, as in a run of one process. A plain-text
// document of at least twice part_bytes is checked in parts of at least
// part_bytes on several workers (0: every document whole).
ArgumentsTaken take_arguments_in_parallel(int argc, char** argv, int jobs, int64_t part_bytes,
                                          void (*check)(const char* path));

// The number of cores this process may run on, at least 1.
int usable_cores();
