// Terminal keys to the PC key bytes the program reads: a key without a
// character becomes 0 and its scan code. The decoder turns what the terminal
// sends (characters and escape sequences) into keys; it is a pure function over
// a buffer, kept apart from curses, and the terminal back end only reads
// characters and calls it.
#pragma once
#include <span>
#include <string_view>

struct PcKey {
    bool known;     // false: the program has no use for the key; it is dropped
    bool extended;  // read as 0 followed by code
    int code;
};

// A terminfo key capability ("kf1", "knp") and the PC key it stands for.
struct KeyCapability {
    const char* name;
    PcKey key;
};

// The key capabilities the back end looks up in the terminal's description.
std::span<const KeyCapability> key_capabilities();

// The longest escape sequence a table holds, and how many it holds.
constexpr int KEY_SEQUENCE_MAX = 15;
constexpr int KEY_SEQUENCES_MAX = 64;

struct KeySequence {
    char bytes[KEY_SEQUENCE_MAX + 1];  // begins with Esc, NUL-terminated
    int length;
    PcKey key;
};

// The escape sequences of the keys the program knows on this terminal.
struct KeySequenceTable {
    KeySequence rows[KEY_SEQUENCES_MAX];
    int count;
};

// Add a sequence for a key. Ignored when it does not begin with Esc, is shorter
// than two or longer than KEY_SEQUENCE_MAX bytes, is already in the table (the
// first key given for a sequence stays) or the table is full.
void add_key_sequence(KeySequenceTable& table, const char* bytes, PcKey key);
// Add the forms that terminals send whatever their description says: the cursor
// keys, Home and End in both their CSI and SS3 forms, and Shift, Ctrl and Alt+F4 as
// xterm sends them. Call after the description's own sequences.
void add_common_key_sequences(KeySequenceTable& table);

// Whether a key with this character is text to type: the printable ASCII
// characters 32-126, and from U+00A0 on every character that is no control, format,
// surrogate, private-use, unassigned or separator code point of a line or paragraph.
bool is_typed_character(unsigned int ch);
// A character from the terminal (a code point): Backspace, Tab, Enter, Esc and
// the typed characters are known (one key each, whatever their UTF-8 length),
// everything else is dropped.
PcKey pc_key_for_char(unsigned int ch);

enum KeyDecodeStatus {
    KEY_DECODED,  // key (known or to be dropped) from the first length characters
    KEY_PARTIAL,  // the characters so far begin an escape sequence: read more
    KEY_UNKNOWN,  // Alt with a key, or an escape sequence not in the table, swallowed
                  // whole: the first length characters; key is the unknown key
};

struct KeyDecode {
    KeyDecodeStatus status;
    int length;  // characters taken from the input; 0 when partial
    PcKey key;
};

// The first key in input (characters as read, oldest first). more_may_come: the
// escape delay has not yet passed since the last character; without it nothing
// is partial, and a lone Esc is Esc. Esc followed by anything else is never Esc:
// Alt+key (Esc then a character, or Esc then a whole escape sequence) and an
// escape sequence not in the table both give the extended key SCAN_UNKNOWN.
// Unknown CSI ("Esc [") and SS3 ("Esc O") sequences end at their final byte
// (0x40-0x7E) after any parameter and intermediate bytes (0x20-0x3F).
KeyDecode decode_key(const KeySequenceTable& table, std::u32string_view input, bool more_may_come);
