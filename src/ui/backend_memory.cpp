// The memory back end: keys from a script, the shown grid kept for inspection.
#include "ui/backend_memory.h"

#include <string>

#include "base/control_text.h"
#include "ui/backend.h"
#include "ui/console.h"

namespace {

struct MemoryTerminal {
    std::string script;
    std::size_t next = 0;
    bool has_colors = true;
    bool endless = false;
    bool scan_code_next = false;  // the byte just read was the 0 before a scan code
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

namespace {

// The key at the script's next byte, which there is.
int next_scripted_key()
{
    const std::string& s = terminal.script;
    auto byte = static_cast<unsigned char>(s[terminal.next]);
    bool scan_code = terminal.scan_code_next;
    terminal.scan_code_next = byte == 0 && !scan_code;
    if (scan_code || byte < 0x80) {
        ++terminal.next;
        return byte;
    }
    char32_t cp = 0;
    std::size_t n = utf8_sequence(reinterpret_cast<const unsigned char*>(s.data()) + terminal.next,
                                  s.size() - terminal.next, cp);
    if (n == 0) {
        ++terminal.next;
        return UNDECODED_KEY_BASE + byte;
    }
    terminal.next += n;
    return static_cast<int>(cp);
}

}  // namespace

int backend_read_byte()
{
    terminal.shown_at_read = terminal.shown;
    if (terminal.next < terminal.script.size())
        return next_scripted_key();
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
