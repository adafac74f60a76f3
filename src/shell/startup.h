// The program's start-up, command line and shutdown.
#pragma once

// Set program_dir from the running executable (argv0 when the system cannot tell).
void set_program_dir(const char* argv0);
// The whole run; returns the process exit status.
int run_program(int argc, char** argv);
