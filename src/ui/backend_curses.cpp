// The curses terminal back end (stub while the real one is written).
#include <curses.h>

#include "ui/backend.h"

bool backend_start() { return false; }
void backend_stop() {}
void backend_show(const Screen&) {}
int backend_read_byte() { return 27; }
void backend_bell() {}
bool backend_has_colors() { return false; }
void backend_poll_signal() {}
