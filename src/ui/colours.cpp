// PC attribute bytes to terminal colours, colour pair numbering, and the
// colour-or-monochrome rule.
#include "ui/colours.h"

namespace {

// PC colour order: black, blue, green, cyan, red, magenta, brown, light grey.
constexpr int PC_TO_ANSI[8] = {
    ANSI_BLACK,    // 0 black
    ANSI_BLUE,     // 1 blue
    ANSI_GREEN,    // 2 green
    ANSI_CYAN,     // 3 cyan
    ANSI_RED,      // 4 red
    ANSI_MAGENTA,  // 5 magenta
    ANSI_YELLOW,   // 6 brown (dark yellow on a terminal)
    ANSI_WHITE,    // 7 light grey (the terminal's normal white)
};

}  // namespace

int pc_to_ansi(int pc_colour) { return PC_TO_ANSI[pc_colour & 7]; }

TerminalColour terminal_colour(unsigned char attr, bool bright_colours)
{
    TerminalColour out{};
    bool bright = (attr & 0x08) != 0;
    out.foreground = pc_to_ansi(attr & 7);
    if (bright && bright_colours)
        out.foreground += 8;
    out.bold = bright && !bright_colours;
    out.background = pc_to_ansi((attr >> 4) & 7);
    out.blink = (attr & 0x80) != 0;
    return out;
}

MonochromeStyle monochrome_style(unsigned char attr)
{
    return MonochromeStyle{(attr & 0x08) != 0, (attr & 0x80) != 0, (attr & 0x70) != 0};
}

int colour_pair_number(int foreground, int background)
{
    int base = (7 - (foreground & 7)) * 8 + (background & 7);
    return foreground >= 8 ? BASE_PAIR_COUNT + base : base;
}

bool color_display_wanted(bool terminal_has_colours, const char* no_color)
{
    return terminal_has_colours && (no_color == nullptr || no_color[0] == '\0');
}
