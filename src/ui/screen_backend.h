// The terminal back end as a table of its functions: the curses one is a module
// of its own (screen/tavrel-screen.so in the program's directory), loaded when the
// screen starts, so that a run without the screen never loads or links curses.
#pragma once

struct Screen;

// Raised whenever the table changes: a module of another build is refused.
constexpr int SCREEN_BACKEND_VERSION = 1;

struct ScreenBackend {
    int version;
    bool (*start)();
    void (*stop)();
    void (*show)(const Screen& screen);
    int (*read_byte)();
    void (*sound_bell)();
    bool (*has_colors)();
    void (*poll_signal)();
    bool (*signal_pending)();
    void (*at_signal_exit)(void (*cleanup)());
};

// The module's one exported name: the function that gives its table.
constexpr const char* SCREEN_BACKEND_ENTRY = "tavrel_screen_backend";
// The module's place, from the program's directory.
constexpr const char* SCREEN_MODULE_PATH = "screen/tavrel-screen.so";
