// The terminal behind the console grid. Three files define these functions: the
// curses one in the screen module, the program's loader of that module
// (backend_loader.cpp), and the memory one linked into every test.
#pragma once

struct Screen;

// Start the terminal. Returns false after writing one line on standard error.
bool backend_start();
// Give the terminal back; safe to call when it was never started.
void backend_stop();
// Draw the grid and the cursor.
void backend_show(const Screen& screen);
// The next key: a character as its code point, a key without one as 0 then its
// scan code. Ends the
// program, terminal given back, when the terminal is gone or a signal asked to.
int backend_read_byte();
void backend_bell();
// Whether the terminal can show colours at all.
bool backend_has_colors();
// If SIGINT, SIGTERM, SIGHUP or SIGQUIT arrived, give the terminal back and end
// the process as that signal would. Cheap: called from long loops.
void backend_poll_signal();
// Whether one of those signals has arrived, so that backend_poll_signal would end
// the process: for waits that must tidy up first.
bool backend_signal_pending();
// A function run just before a signal (or the terminal going away) ends the
// process, to end what the program started (the print command); nullptr for none.
void backend_at_signal_exit(void (*cleanup)());
