// The memory back end: keys from a script, the shown grid kept for inspection.
#include "ui/backend_memory.h"

#include <string>

#include "ui/backend.h"
#include "ui/console.h"

namespace {

struct MemoryTerminal {
    std::string script;
    std::size_t next = 0;
    bool has_colors = true;
    bool endless = false;
    int bells = 0;
    int shows = 0;
    Screen shown{};
    Screen shown_at_read{};
};

MemoryTerminal terminal;

}  // namespace

void memory_backend_reset(bool has_colors)
{
    terminal = MemoryTerminal{};
    terminal.has_colors = has_colors;
}

void memory_backend_keys(std::string_view bytes) { terminal.script.append(bytes); }

std::size_t memory_backend_keys_left() { return terminal.script.size() - terminal.next; }

int memory_backend_bells() { return terminal.bells; }

int memory_backend_shows() { return terminal.shows; }

const Screen& memory_backend_shown() { return terminal.shown; }

const Screen& memory_backend_shown_at_read() { return terminal.shown_at_read; }

void memory_backend_set_endless(bool on) { terminal.endless = on; }

bool backend_start() { return true; }

void backend_stop() {}

void backend_show(const Screen& grid)
{
    terminal.shown = grid;
    ++terminal.shows;
}

int backend_read_byte()
{
    terminal.shown_at_read = terminal.shown;
    if (terminal.next < terminal.script.size())
        return static_cast<unsigned char>(terminal.script[terminal.next++]);
    if (terminal.endless)
        return 27;
    throw ScriptEnded{};
}

void backend_bell() { ++terminal.bells; }

bool backend_has_colors() { return terminal.has_colors; }

void backend_poll_signal() {}

// The memory terminal never receives a signal.
bool backend_signal_pending() { return false; }

void backend_at_signal_exit(void (*)()) {}
