// Key reading, key names, and the function-key bar on the bottom row that serves
// as every menu of the program.
#pragma once
#include <cstdint>

#include "config/settings.h"

struct KeyStroke {
    uint32_t code;  // the character's code point, or the PC scan code when extended
    bool extended;  // read as 0 followed by a scan code
};

// PC scan codes of the keys without a character.
constexpr int SCAN_F1 = 0x3B;
constexpr int SCAN_F2 = 0x3C;
constexpr int SCAN_F3 = 0x3D;
constexpr int SCAN_F4 = 0x3E;
constexpr int SCAN_F5 = 0x3F;
constexpr int SCAN_F6 = 0x40;
constexpr int SCAN_F7 = 0x41;
constexpr int SCAN_F8 = 0x42;
constexpr int SCAN_F9 = 0x43;
constexpr int SCAN_F10 = 0x44;
constexpr int SCAN_SHIFT_F4 = 0x57;
constexpr int SCAN_CTRL_F4 = 0x61;
constexpr int SCAN_ALT_F4 = 0x6B;
constexpr int SCAN_HOME = 0x47;
constexpr int SCAN_UP = 0x48;
constexpr int SCAN_PAGE_UP = 0x49;
constexpr int SCAN_LEFT = 0x4B;
constexpr int SCAN_RIGHT = 0x4D;
constexpr int SCAN_END = 0x4F;
constexpr int SCAN_DOWN = 0x50;
constexpr int SCAN_PAGE_DOWN = 0x51;
constexpr int SCAN_INSERT = 0x52;
constexpr int SCAN_DELETE = 0x53;
// Alt with a key, or an escape sequence the terminal's description does not know:
// an extended key that no screen acts on (no PC key has this scan code).
constexpr int SCAN_UNKNOWN = 0xFF;

// Keys with a character.
constexpr int CHAR_BELL = 7;
constexpr int CHAR_BACKSPACE = 8;
constexpr int CHAR_TAB = 9;
constexpr int CHAR_ENTER = 13;
constexpr int CHAR_ESC = 27;

constexpr int KEY_BAR_SLOTS = 10;

struct KeyBarEntry {
    char label[11];
    bool in_use;
    bool extended;
    uint16_t code;
    bool shown;
    int16_t result;
};

extern KeyBarEntry key_bar[KEY_BAR_SLOTS];
// The bar's colours, taken from the settings by init_key_bar.
extern ColorPair key_bar_colors;

// One key and its label as a legend on the bottom row shows them.
struct KeyLegend {
    const char* key;
    const char* label;
};

// Write a key name highlighted and its label at the cursor: "KEY LABEL  ". The blank
// after the name is bright with the name, or plain with the label.
void write_key_legend(const KeyLegend& legend, bool bright_blank);
// Clear the bottom row in the key-bar colours and write the legends there; the
// caller's window and colours stay current.
void draw_key_legends(const KeyLegend* legends, int count, bool bright_blank);

// Read one key; returns its code (a character's code point, or a scan code) and sets
// extended.
uint32_t read_key(bool& extended);
// Read one key as a KeyStroke.
KeyStroke read_keystroke();
// "F1", "<Up>", "Esc" ... or "Unknown".
const char* key_name(int code, bool extended);
// Take the bar's colours from the settings and clear the bar.
void init_key_bar();
// Empty the bar and clear row 25; leaves WIN_KEYBAR current in the bar's colours.
void clear_key_bar();
// Add an entry; a label already on the bar is not drawn again. Returns 0.
int add_key(const char* label, int code, bool extended, int result);
// Draw the entries and wait for one of their keys; returns that entry's result.
int run_key_bar();
