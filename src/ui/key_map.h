// Terminal keys to the PC key bytes the program reads: a key without a
// character becomes 0 and its scan code. Pure tables, kept apart from curses.
#pragma once

struct PcKey {
    bool known;     // false: the program has no use for the key; it is dropped
    bool extended;  // read as 0 followed by code
    int code;
};

// A curses function key by the name curses gives it ("KEY_F(16)", "KEY_HOME").
PcKey pc_key_for_curses_name(const char* name);
// A character from the terminal (a code point): Backspace, Tab, Enter, Esc and
// the printable characters 32-126 are known, everything else is dropped.
PcKey pc_key_for_char(unsigned int ch);
