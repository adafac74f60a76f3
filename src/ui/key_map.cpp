// The key map from terminal keys to PC key codes.
#include "ui/key_map.h"

#include <cstring>

#include "ui/key_bar.h"

namespace {

struct CursesKeyRow {
    const char* name;
    int scan_code;
};

constexpr CursesKeyRow CURSES_KEYS[] = {
    {"KEY_F(1)", SCAN_F1},
    {"KEY_F(2)", SCAN_F2},
    {"KEY_F(3)", SCAN_F3},
    {"KEY_F(4)", SCAN_F4},
    {"KEY_F(5)", SCAN_F5},
    {"KEY_F(6)", SCAN_F6},
    {"KEY_F(7)", SCAN_F7},
    {"KEY_F(8)", SCAN_F8},
    {"KEY_F(9)", SCAN_F9},
    {"KEY_F(10)", SCAN_F10},
    // xterm numbering of modified function keys: F13-F24 Shift, F25-F36 Ctrl, F49-F60 Alt.
    {"KEY_F(16)", SCAN_SHIFT_F4},
    {"KEY_F(28)", SCAN_CTRL_F4},
    {"KEY_F(52)", SCAN_ALT_F4},
    {"KEY_HOME", SCAN_HOME},
    {"KEY_UP", SCAN_UP},
    {"KEY_PPAGE", SCAN_PAGE_UP},
    {"KEY_LEFT", SCAN_LEFT},
    {"KEY_RIGHT", SCAN_RIGHT},
    {"KEY_END", SCAN_END},
    {"KEY_DOWN", SCAN_DOWN},
    {"KEY_NPAGE", SCAN_PAGE_DOWN},
    {"KEY_IC", SCAN_INSERT},
    {"KEY_DC", SCAN_DELETE},
    // The keypad's corners, sent by some terminals with the keypad in application mode.
    {"KEY_A1", SCAN_HOME},
    {"KEY_A3", SCAN_PAGE_UP},
    {"KEY_C1", SCAN_END},
    {"KEY_C3", SCAN_PAGE_DOWN},
};

// Keys with a character that curses reports as function keys.
struct CursesCharRow {
    const char* name;
    int ch;
};

constexpr CursesCharRow CURSES_CHARS[] = {
    {"KEY_BACKSPACE", CHAR_BACKSPACE},
    {"KEY_ENTER", CHAR_ENTER},
};

}  // namespace

PcKey pc_key_for_curses_name(const char* name)
{
    if (!name)
        return PcKey{};
    for (const CursesKeyRow& row : CURSES_KEYS)
        if (std::strcmp(row.name, name) == 0)
            return PcKey{true, true, row.scan_code};
    for (const CursesCharRow& row : CURSES_CHARS)
        if (std::strcmp(row.name, name) == 0)
            return PcKey{true, false, row.ch};
    return PcKey{};
}

PcKey pc_key_for_char(unsigned int ch)
{
    switch (ch) {
    case 8:
    case 127:  // terminals differ in what Backspace sends
        return PcKey{true, false, CHAR_BACKSPACE};
    case 10:
    case 13:
        return PcKey{true, false, CHAR_ENTER};
    case 9:
        return PcKey{true, false, CHAR_TAB};
    case 27:
        return PcKey{true, false, CHAR_ESC};
    default:
        break;
    }
    if (ch >= 32 && ch <= 126)
        return PcKey{true, false, static_cast<int>(ch)};
    return PcKey{};
}
