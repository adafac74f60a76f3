// How PC attribute bytes become terminal colours, and when the display counts
// as a colour display. Pure functions, kept apart from curses so they are tested.
#pragma once

// Terminal (ANSI) colour numbers, the order curses uses; the terminal back end
// checks them against the curses COLOR_ names.
constexpr int ANSI_BLACK = 0;
constexpr int ANSI_RED = 1;
constexpr int ANSI_GREEN = 2;
constexpr int ANSI_YELLOW = 3;
constexpr int ANSI_BLUE = 4;
constexpr int ANSI_MAGENTA = 5;
constexpr int ANSI_CYAN = 6;
constexpr int ANSI_WHITE = 7;

// Colour pairs needed: 64 for the eight foregrounds on eight backgrounds, 64 more
// for the bright foregrounds of a 16-colour terminal.
constexpr int BASE_PAIR_COUNT = 64;
constexpr int BRIGHT_PAIR_COUNT = 128;

struct TerminalColour {
    int foreground;  // ANSI 0-7, or 8-15 when the terminal has bright colours
    int background;  // ANSI 0-7
    bool bold;       // bright foreground shown as bold on an 8-colour terminal
    bool blink;
};

// The ANSI colour of a PC colour number 0-7 (PC 1 is blue, 4 red).
int pc_to_ansi(int pc_colour);
// The terminal form of an attribute byte; bright_colours: the terminal has 16.
TerminalColour terminal_colour(unsigned char attr, bool bright_colours);

// How a cell shows without colours: the bright bit as bold, blink as blink, and a
// background other than black (a highlight drawn in inverse) as reverse video.
struct MonochromeStyle {
    bool bold;
    bool blink;
    bool reverse;
};

MonochromeStyle monochrome_style(unsigned char attr);
// The colour pair number for an ANSI foreground 0-15 and background 0-7; light
// grey (7) on black is pair 0.
int colour_pair_number(int foreground, int background);
// Colour display: the terminal has colours and NO_COLOR is unset or empty.
bool color_display_wanted(bool terminal_has_colours, const char* no_color);
