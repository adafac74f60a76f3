// The key map from terminal keys to PC key codes, and the decoder of what the
// terminal sends.
#include "ui/key_map.h"

#include <algorithm>
#include <cstring>

#include "ui/cp437.h"
#include "ui/key_bar.h"

namespace {

constexpr char32_t ESC = 0x1B;

constexpr PcKey scan(int code) { return PcKey{true, true, code}; }
constexpr PcKey character(int code) { return PcKey{true, false, code}; }

constexpr PcKey ESC_KEY = character(CHAR_ESC);
constexpr PcKey UNKNOWN_KEY = scan(SCAN_UNKNOWN);

constexpr KeyCapability KEY_CAPABILITIES[] = {
    {"kf1", scan(SCAN_F1)},
    {"kf2", scan(SCAN_F2)},
    {"kf3", scan(SCAN_F3)},
    {"kf4", scan(SCAN_F4)},
    {"kf5", scan(SCAN_F5)},
    {"kf6", scan(SCAN_F6)},
    {"kf7", scan(SCAN_F7)},
    {"kf8", scan(SCAN_F8)},
    {"kf9", scan(SCAN_F9)},
    {"kf10", scan(SCAN_F10)},
    // xterm numbering of modified function keys: F13-F24 Shift, F25-F36 Ctrl, F49-F60 Alt.
    {"kf16", scan(SCAN_SHIFT_F4)},
    {"kf28", scan(SCAN_CTRL_F4)},
    {"kf52", scan(SCAN_ALT_F4)},
    {"khome", scan(SCAN_HOME)},
    {"kcuu1", scan(SCAN_UP)},
    {"kpp", scan(SCAN_PAGE_UP)},
    {"kcub1", scan(SCAN_LEFT)},
    {"kcuf1", scan(SCAN_RIGHT)},
    {"kend", scan(SCAN_END)},
    {"kcud1", scan(SCAN_DOWN)},
    {"knp", scan(SCAN_PAGE_DOWN)},
    {"kich1", scan(SCAN_INSERT)},
    {"kdch1", scan(SCAN_DELETE)},
    // The keypad's corners, sent by some terminals with the keypad in application mode.
    {"ka1", scan(SCAN_HOME)},
    {"ka3", scan(SCAN_PAGE_UP)},
    {"kc1", scan(SCAN_END)},
    {"kc3", scan(SCAN_PAGE_DOWN)},
    // The keypad's Enter in application mode.
    {"kent", character(CHAR_ENTER)},
};

struct CommonSequence {
    const char* bytes;
    PcKey key;
};

// Descriptions give the cursor keys in the form the keypad's application mode
// sends, which the terminal is not put in; tmux and the Linux console send Home
// and End in forms of their own; screen's description lacks the modified F4s.
constexpr CommonSequence COMMON_SEQUENCES[] = {
    {"\033[A", scan(SCAN_UP)},          {"\033OA", scan(SCAN_UP)},
    {"\033[B", scan(SCAN_DOWN)},        {"\033OB", scan(SCAN_DOWN)},
    {"\033[C", scan(SCAN_RIGHT)},       {"\033OC", scan(SCAN_RIGHT)},
    {"\033[D", scan(SCAN_LEFT)},        {"\033OD", scan(SCAN_LEFT)},
    {"\033[H", scan(SCAN_HOME)},        {"\033OH", scan(SCAN_HOME)},
    {"\033[F", scan(SCAN_END)},         {"\033OF", scan(SCAN_END)},
    {"\033[1~", scan(SCAN_HOME)},       {"\033[4~", scan(SCAN_END)},
    {"\033[1;2S", scan(SCAN_SHIFT_F4)}, {"\033[1;5S", scan(SCAN_CTRL_F4)},
    {"\033[1;3S", scan(SCAN_ALT_F4)},
};

constexpr KeyDecode PARTIAL = {KEY_PARTIAL, 0, PcKey{}};

KeyDecode decoded(std::size_t length, PcKey key)
{
    return KeyDecode{KEY_DECODED, static_cast<int>(length), key};
}

KeyDecode unknown(std::size_t length)
{
    return KeyDecode{KEY_UNKNOWN, static_cast<int>(length), UNKNOWN_KEY};
}

bool is_final_byte(char32_t c) { return c >= 0x40 && c <= 0x7E; }
bool is_parameter_or_intermediate(char32_t c) { return c >= 0x20 && c <= 0x3F; }

enum SequenceMatch { NO_MATCH, PREFIX_MATCH, FULL_MATCH };

// How the table's sequences meet the input: one of them begins it (the longest
// such is found), or the input so far begins one of them.
SequenceMatch match_sequences(const KeySequenceTable& table, std::u32string_view input,
                              const KeySequence*& found)
{
    SequenceMatch match = NO_MATCH;
    found = nullptr;
    for (int r = 0; r < table.count; ++r) {
        const KeySequence& row = table.rows[r];
        std::size_t n = std::min(input.size(), static_cast<std::size_t>(row.length));
        std::size_t i = 0;
        while (i < n && input[i] == static_cast<unsigned char>(row.bytes[i]))
            ++i;
        if (i < n)
            continue;
        if (n == static_cast<std::size_t>(row.length)) {
            if (!found || row.length > found->length)
                found = &row;
            match = FULL_MATCH;
        } else if (match == NO_MATCH) {
            match = PREFIX_MATCH;
        }
    }
    return match;
}

// An unknown CSI or SS3 sequence from start, the first character after its
// introducer: parameter and intermediate bytes, then the final byte. A character
// of another kind ends a broken sequence before it.
KeyDecode scan_control_sequence(std::u32string_view input, std::size_t start, bool more_may_come)
{
    std::size_t i = start;
    while (i < input.size() && is_parameter_or_intermediate(input[i]))
        ++i;
    if (i == input.size())
        return more_may_come ? PARTIAL : unknown(i);
    return unknown(is_final_byte(input[i]) ? i + 1 : i);
}

// The Linux console's F1-F5: Esc [ [ and one letter.
KeyDecode scan_linux_function_key(std::u32string_view input, bool more_may_come)
{
    if (input.size() == 3)
        return more_may_come ? PARTIAL : unknown(3);
    return unknown(is_final_byte(input[3]) ? 4 : 3);
}

// The key at the start of input, which begins with Esc. alt_prefix: a second Esc
// may begin a whole key that Alt was held with.
KeyDecode decode_escape(const KeySequenceTable& table, std::u32string_view input,
                        bool more_may_come, bool alt_prefix)
{
    const KeySequence* known = nullptr;
    SequenceMatch match = match_sequences(table, input, known);
    if (match == FULL_MATCH)
        return decoded(static_cast<std::size_t>(known->length), known->key);
    if (match == PREFIX_MATCH && more_may_come)
        return PARTIAL;
    if (input.size() == 1)
        return more_may_come ? PARTIAL : decoded(1, ESC_KEY);
    char32_t second = input[1];
    if (second == '[' && input.size() > 2 && input[2] == '[')
        return scan_linux_function_key(input, more_may_come);
    if (second == '[' || second == 'O')
        return scan_control_sequence(input, 2, more_may_come);
    if (second == ESC) {
        if (!alt_prefix)
            return decoded(1, ESC_KEY);  // the second Esc starts the next key
        // Alt+Esc, or Alt with a key that is itself a sequence (Alt+Up: Esc Esc [ A).
        KeyDecode inner = decode_escape(table, input.substr(1), more_may_come, false);
        if (inner.status == KEY_PARTIAL)
            return PARTIAL;
        return unknown(1 + static_cast<std::size_t>(inner.length));
    }
    return unknown(2);  // Alt with a character
}

}  // namespace

std::span<const KeyCapability> key_capabilities() { return KEY_CAPABILITIES; }

void add_key_sequence(KeySequenceTable& table, const char* bytes, PcKey key)
{
    if (!bytes || bytes[0] != '\033' || table.count >= KEY_SEQUENCES_MAX)
        return;
    std::size_t length = strnlen(bytes, KEY_SEQUENCE_MAX + 1);
    if (length < 2 || length > KEY_SEQUENCE_MAX)
        return;
    for (int r = 0; r < table.count; ++r)
        if (std::strcmp(table.rows[r].bytes, bytes) == 0)
            return;
    KeySequence& row = table.rows[table.count++];
    std::memcpy(row.bytes, bytes, length + 1);
    row.length = static_cast<int>(length);
    row.key = key;
}

void add_common_key_sequences(KeySequenceTable& table)
{
    for (const CommonSequence& s : COMMON_SEQUENCES)
        add_key_sequence(table, s.bytes, s.key);
}

bool is_typed_character(unsigned int ch)
{
    if (ch >= 32 && ch <= 126)
        return true;
    return ch >= 0xA0 && showable_code_point(ch);
}

PcKey pc_key_for_char(unsigned int ch)
{
    switch (ch) {
    case 8:
    case 127:  // terminals differ in what Backspace sends
        return character(CHAR_BACKSPACE);
    case 10:
    case 13: return character(CHAR_ENTER);
    case 9: return character(CHAR_TAB);
    case 27: return ESC_KEY;
    default: break;
    }
    if (is_typed_character(ch))
        return character(static_cast<int>(ch));
    return PcKey{};
}

KeyDecode decode_key(const KeySequenceTable& table, std::u32string_view input, bool more_may_come)
{
    if (input.empty())
        return PARTIAL;
    if (input[0] != ESC)
        return decoded(1, pc_key_for_char(input[0]));
    return decode_escape(table, input, more_may_come, true);
}
