// The terminal back end on ncursesw: shows the console grid's characters in
// the PC colours, reads what the terminal sends and has the key decoder turn it
// into PC key bytes, waits out a too-small terminal, and gives the terminal back
// on signals and when the terminal goes.
// The only file that includes curses (so it must not include ui/key_bar.h:
// ncurses declares its own key_name).
// It stays one file of about 480 lines: nearly every part draws, reads or gives
// back the terminal through curses, and the parts that do not (the clock, the
// signal flag and handlers) share the terminal's state with those that do; cut
// apart, that state would need a header of its own, and the curses knowledge a
// second home. The pure parts it uses already live beside it in ui/ (the key
// decoder, the colours, code page 437, the text wrap).
#include <curses.h>
#include <term.h>
// term.h names every capability as a macro; these would clash with ordinary words.
#undef cursor_visible
#undef lines
#undef columns

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "base/control_text.h"
#include "ui/backend.h"
#include "ui/colours.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/key_map.h"
#include "ui/screen_backend.h"
#include "ui/text_wrap.h"

static_assert(COLOR_BLACK == ANSI_BLACK && COLOR_RED == ANSI_RED && COLOR_GREEN == ANSI_GREEN &&
                  COLOR_YELLOW == ANSI_YELLOW && COLOR_BLUE == ANSI_BLUE &&
                  COLOR_MAGENTA == ANSI_MAGENTA && COLOR_CYAN == ANSI_CYAN &&
                  COLOR_WHITE == ANSI_WHITE,
              "the colour map assumes the curses colour numbers");

namespace {

// How long one wait for a key lasts before the signal flag is looked at again.
constexpr int KEY_POLL_MS = 250;
// Reads that fail at once this many times in a row mean the terminal is gone.
constexpr int FAST_FAILURE_LIMIT = 50;
constexpr long long FAST_FAILURE_MS = 20;

constexpr int TERMINATING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Characters read but not yet decoded: room for the longest escape sequence
// that is swallowed whole (a longer one is cut there).
constexpr int KEY_INPUT_MAX = 32;

constexpr const char* TOO_SMALL_NOTICE = "Tavrel needs a terminal of at least 80 x 25.";

struct CursesTerminal {
    SCREEN* term;
    bool started;
    bool has_colours;     // the terminal can show colours
    bool colour_on;       // colour pairs are in use (not under NO_COLOR)
    bool bright_colours;  // 16 colours: bright foregrounds as colours, not bold
    bool unicode;         // UTF-8 locale: the cells' characters as they are
    bool too_small;
    bool at_exit_set;
    int cursor_shown = -1;  // -1 unknown, else the curs_set value last given
    int pending = -1;       // the scan code after a 0 just returned, or -1
    int fast_failures;
    int escape_delay_ms;            // how long the rest of an escape sequence is waited for
    char32_t input[KEY_INPUT_MAX];  // read, not yet decoded, oldest first
    int input_count;
    KeySequenceTable key_sequences;
    Screen last;  // the grid last shown, for repainting after a resize
};

// Zero at the start but for the two fields that say "none" with -1.
CursesTerminal terminal;

volatile sig_atomic_t caught_signal = 0;

extern "C" void note_signal(int signal_number) { caught_signal = signal_number; }

// Run before a signal ends the process (set by backend_at_signal_exit).
void (*signal_exit_cleanup)() = nullptr;

long long monotonic_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// The terminal's name for messages, control characters escaped.
std::string terminal_name()
{
    const char* name = std::getenv("TERM");
    std::string out;
    append_escaped(out, name && *name ? name : "(unset)");
    return out;
}

void install_signal_handlers()
{
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked key read returns at once
    for (int s : TERMINATING_SIGNALS)
        sigaction(s, &action, nullptr);
}

void default_signal_handlers()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : TERMINATING_SIGNALS)
        sigaction(s, &action, nullptr);
}

// Give the terminal back and end as the signal would, so the exit status is 128 + N.
[[noreturn]] void end_by_signal(int signal_number)
{
    // First, while further signals still only set the flag, so that it runs to its end.
    if (signal_exit_cleanup)
        signal_exit_cleanup();
    backend_stop();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

void check_signal()
{
    int s = caught_signal;
    if (s != 0)
        end_by_signal(s);
}

void at_exit_safety_net()
{
    if (terminal.started)
        endwin();
}

enum TerminalCheck { TERMINAL_USABLE, TERMINAL_UNKNOWN, TERMINAL_NO_CURSOR };

// Look the terminal up without drawing anything: its type must be known and it
// must be able to place the cursor (TERM=dumb cannot).
TerminalCheck check_terminal()
{
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK)
        return TERMINAL_UNKNOWN;
    const char* cup = tigetstr(const_cast<char*>("cup"));
    bool ok = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    return ok ? TERMINAL_USABLE : TERMINAL_NO_CURSOR;
}

void init_colour_pairs()
{
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);  // pair 0: light grey on black
    int foregrounds = terminal.bright_colours ? 16 : 8;
    for (int fg = 0; fg < foregrounds; ++fg)
        for (int bg = 0; bg < 8; ++bg) {
            int pair = colour_pair_number(fg, bg);
            if (pair != 0)
                init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
        }
}

void start_colours()
{
    terminal.has_colours = has_colors() && tigetnum(const_cast<char*>("colors")) >= 8 &&
                           tigetnum(const_cast<char*>("pairs")) >= BASE_PAIR_COUNT;
    if (!terminal.has_colours || !color_display_wanted(true, std::getenv("NO_COLOR")))
        return;
    if (start_color() != OK || COLORS < 8 || COLOR_PAIRS < BASE_PAIR_COUNT) {
        terminal.has_colours = false;
        return;
    }
    terminal.colour_on = true;
    terminal.bright_colours = COLORS >= 16 && COLOR_PAIRS >= BRIGHT_PAIR_COUNT;
    init_colour_pairs();
}

// The escape sequences of the keys the program knows: the terminal description's
// own, then the forms terminals send whatever their description says.
void build_key_sequences()
{
    terminal.key_sequences.count = 0;
    for (const KeyCapability& c : key_capabilities()) {
        const char* s = tigetstr(const_cast<char*>(c.name));
        if (s != nullptr && s != reinterpret_cast<const char*>(-1))
            add_key_sequence(terminal.key_sequences, s, c.key);
    }
    add_common_key_sequences(terminal.key_sequences);
}

bool size_too_small() { return LINES < SCREEN_ROWS || COLS < SCREEN_COLUMNS; }

// The notice from the top-left corner, wrapped at blanks within the terminal's width.
void draw_too_small_notice()
{
    erase();
    std::string_view rest = TOO_SMALL_NOTICE;
    for (int row = 0; row < LINES && !rest.empty(); ++row) {
        WrappedLine line = wrap_first_line(rest, COLS);
        mvaddnstr(row, 0, rest.data(), static_cast<int>(line.length));
        rest.remove_prefix(line.next);
    }
    refresh();
}

// A cell's character as the UTF-8 terminal shows it. The grid holds only characters of
// one column, by the Unicode data the program carries; one that this system's own
// tables give another width stands in as well, so no row ever shifts.
wchar_t unicode_glyph(char32_t ch)
{
    auto glyph = static_cast<wchar_t>(ch);
    if (ch < 0x80 || wcwidth(glyph) == 1)
        return glyph;
    return wcwidth(static_cast<wchar_t>(CELL_STAND_IN)) == 1 ? static_cast<wchar_t>(CELL_STAND_IN)
                                                             : L'?';
}

// A cell's character without UTF-8: the rule is the terminal's line-drawing line, the
// rest of the code page its ASCII stand-in, and what the code page lacks a '?'.
chtype ascii_glyph(char32_t ch)
{
    int byte = unicode_to_cp437(ch);
    if (byte < 0)
        return '?';
    if (byte == 0xC4)
        return ACS_HLINE;
    return static_cast<chtype>(cp437_to_ascii(static_cast<unsigned char>(byte)));
}

void draw_cell(int row, int column, const Cell& cell)
{
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (terminal.colour_on) {
        TerminalColour tc = terminal_colour(cell.attr, terminal.bright_colours);
        pair = static_cast<short>(colour_pair_number(tc.foreground, tc.background));
        if (tc.bold)
            attrs |= A_BOLD;
        if (tc.blink)
            attrs |= A_BLINK;
    } else {
        MonochromeStyle style = monochrome_style(cell.attr);
        if (style.bold)
            attrs |= A_BOLD;
        if (style.blink)
            attrs |= A_BLINK;
        if (style.reverse)
            attrs |= A_REVERSE;
    }
    if (terminal.unicode) {
        wchar_t glyph[2] = {unicode_glyph(cell.ch), L'\0'};
        cchar_t cc;
        setcchar(&cc, glyph, attrs, pair, nullptr);
        mvwadd_wch(stdscr, row, column, &cc);
        return;
    }
    mvwaddch(stdscr, row, column, ascii_glyph(cell.ch) | attrs | COLOR_PAIR(pair));
}

void draw_grid(const Screen& grid)
{
    for (int row = 0; row < SCREEN_ROWS; ++row)
        for (int column = 0; column < SCREEN_COLUMNS; ++column)
            draw_cell(row, column, grid.cells[row][column]);
    int visible = grid.cursor_visible ? 1 : 0;
    if (visible != terminal.cursor_shown) {
        curs_set(visible);
        terminal.cursor_shown = visible;
    }
    int y = grid.top + grid.row - 2;
    int x = grid.left + grid.column - 2;
    if (y >= 0 && y < SCREEN_ROWS && x >= 0 && x < SCREEN_COLUMNS)
        wmove(stdscr, y, x);
    wrefresh(stdscr);
}

void handle_resize()
{
    terminal.too_small = size_too_small();
    if (terminal.too_small) {
        draw_too_small_notice();
        return;
    }
    // Forget what the terminal holds and paint every cell again.
    erase();
    clearok(curscr, TRUE);
    draw_grid(terminal.last);
}

// Whether a failed read means the terminal has gone: a hang-up on standard
// input, or reads failing at once again and again.
bool terminal_gone(long long read_started_ms)
{
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return true;
    if (monotonic_ms() - read_started_ms >= FAST_FAILURE_MS) {
        terminal.fast_failures = 0;  // an ordinary time-out
        return false;
    }
    return ++terminal.fast_failures >= FAST_FAILURE_LIMIT;
}

enum CharacterWait {
    WAIT_FOR_KEY,       // one poll interval, for the first character of a key
    WAIT_FOR_SEQUENCE,  // the escape delay, for the rest of an escape sequence
};

// Wait for one character from the terminal and append it to the input. False
// when none came in time (or, waiting for a key, when the terminal was resized).
bool read_character(CharacterWait wait)
{
    int wait_ms = wait == WAIT_FOR_KEY ? KEY_POLL_MS : terminal.escape_delay_ms;
    for (;;) {
        check_signal();
        wtimeout(stdscr, wait_ms);
        wint_t wc = 0;
        long long started = monotonic_ms();
        int rc = wget_wch(stdscr, &wc);
        check_signal();
        if (rc == ERR) {
            // Only the long waits tell a gone terminal from a time-out.
            if (wait == WAIT_FOR_KEY && terminal_gone(started))
                end_by_signal(SIGHUP);
            return false;
        }
        terminal.fast_failures = 0;
        if (rc == KEY_CODE_YES) {
            if (wc != KEY_RESIZE)
                return false;
            handle_resize();
            if (wait == WAIT_FOR_KEY)
                return false;
            continue;  // a resize does not end the sequence being read
        }
        terminal.input[terminal.input_count++] = static_cast<char32_t>(wc);
        return true;
    }
}

std::u32string_view undecoded_input()
{
    return std::u32string_view(terminal.input, static_cast<std::size_t>(terminal.input_count));
}

// Decode the key at the start of the input, reading the rest of an escape sequence
// for as long as it keeps coming within the escape delay; the characters it took
// leave the input.
KeyDecode decode_next_key()
{
    KeyDecode d = decode_key(terminal.key_sequences, undecoded_input(), true);
    while (d.status == KEY_PARTIAL) {
        bool more = terminal.input_count < KEY_INPUT_MAX && read_character(WAIT_FOR_SEQUENCE);
        d = decode_key(terminal.key_sequences, undecoded_input(), more);
    }
    terminal.input_count -= d.length;
    std::memmove(terminal.input, terminal.input + d.length,
                 static_cast<std::size_t>(terminal.input_count) * sizeof terminal.input[0]);
    return d;
}

// The next key the program knows, as a PcKey.
PcKey next_key()
{
    for (;;) {
        if (terminal.input_count == 0 && !read_character(WAIT_FOR_KEY))
            continue;
        PcKey key = decode_next_key().key;
        // Keys typed while the notice of a too-small terminal stands are dropped.
        if (key.known && !terminal.too_small)
            return key;
    }
}

}  // namespace

bool backend_start()
{
    if (terminal.started)
        return true;
    std::setlocale(LC_ALL, "");
    // Numbers in the summary, the dialogs and the configuration always use a point.
    std::setlocale(LC_NUMERIC, "C");
    terminal.unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::string term_name = terminal_name();
    const char* name = term_name.c_str();
    switch (check_terminal()) {
    case TERMINAL_UNKNOWN:
        std::fprintf(stderr, "tavrel: the terminal type \"%s\" is not known (check TERM)\n", name);
        return false;
    case TERMINAL_NO_CURSOR:
        std::fprintf(stderr,
                     "tavrel: the terminal \"%s\" cannot place the cursor; a "
                     "full-screen terminal is needed (check TERM)\n",
                     name);
        return false;
    case TERMINAL_USABLE: break;
    }
    terminal.term = newterm(nullptr, stdout, stdin);
    if (!terminal.term) {
        std::fprintf(stderr, "tavrel: cannot start the terminal \"%s\"\n", name);
        return false;
    }
    set_term(terminal.term);
    cbreak();
    noecho();
    nonl();
    // Escape sequences are decoded here, not by curses, so that Alt+key and
    // sequences curses does not know never come out as Esc and characters.
    keypad(stdscr, FALSE);
    intrflush(stdscr, FALSE);
    wtimeout(stdscr, KEY_POLL_MS);
    if (!std::getenv("ESCDELAY"))
        set_escdelay(25);  // a lone Esc comes back in about 25 ms, not a second
    terminal.escape_delay_ms = get_escdelay();
    start_colours();
    build_key_sequences();
    terminal.input_count = 0;
    curs_set(0);
    terminal.cursor_shown = 0;
    terminal.pending = -1;
    terminal.fast_failures = 0;
    terminal.too_small = size_too_small();
    caught_signal = 0;
    install_signal_handlers();
    if (!terminal.at_exit_set) {
        std::atexit(at_exit_safety_net);
        terminal.at_exit_set = true;
    }
    terminal.started = true;
    return true;
}

void backend_stop()
{
    if (!terminal.started)
        return;
    terminal.started = false;
    default_signal_handlers();
    endwin();
    delscreen(terminal.term);
    terminal.term = nullptr;
}

void backend_show(const Screen& grid)
{
    terminal.last = grid;
    if (!terminal.started)
        return;
    if (terminal.too_small) {
        draw_too_small_notice();
        return;
    }
    draw_grid(grid);
}

int backend_read_byte()
{
    if (!terminal.started) {
        // Nothing to read keys from: end as a hang-up would, never loop.
        end_by_signal(SIGHUP);
    }
    if (terminal.pending >= 0) {
        int code = terminal.pending;
        terminal.pending = -1;
        return code;
    }
    PcKey key = next_key();
    if (!key.extended)
        return key.code;
    terminal.pending = key.code;
    return 0;
}

void backend_bell()
{
    if (terminal.started)
        beep();
}

bool backend_has_colors() { return terminal.has_colours; }

void backend_poll_signal() { check_signal(); }

bool backend_signal_pending() { return caught_signal != 0; }

void backend_at_signal_exit(void (*cleanup)()) { signal_exit_cleanup = cleanup; }

// The module's table, which the program's loader takes by this one exported name.
extern "C" [[gnu::visibility("default")]] const ScreenBackend* tavrel_screen_backend()
{
    static constexpr ScreenBackend table = {
        SCREEN_BACKEND_VERSION, backend_start,          backend_stop,       backend_show,
        backend_read_byte,      backend_bell,           backend_has_colors, backend_poll_signal,
        backend_signal_pending, backend_at_signal_exit,
    };
    return &table;
}
