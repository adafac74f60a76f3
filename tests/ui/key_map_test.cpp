// Terminal keys to PC key codes: the terminfo capabilities looked up, the table of
// escape sequences, and the decoder of what the terminal sends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/key_bar.h"
#include "ui/key_map.h"

namespace {

constexpr PcKey scan(int code) { return PcKey{true, true, code}; }
constexpr PcKey character(int code) { return PcKey{true, false, code}; }
constexpr PcKey UNKNOWN = scan(SCAN_UNKNOWN);
constexpr PcKey DROPPED = PcKey{};

std::string describe(const PcKey& key)
{
    if (!key.known)
        return "dropped";
    return (key.extended ? "scan " : "char ") + std::to_string(key.code);
}

// What a terminal description of the xterm kind gives, F-keys and editing keys.
struct Capability {
    const char* bytes;
    PcKey key;
};

constexpr Capability XTERM_LIKE[] = {
    {"\033OP", scan(SCAN_F1)},       {"\033OQ", scan(SCAN_F2)},
    {"\033OR", scan(SCAN_F3)},       {"\033OS", scan(SCAN_F4)},
    {"\033[15~", scan(SCAN_F5)},     {"\033[17~", scan(SCAN_F6)},
    {"\033[21~", scan(SCAN_F10)},    {"\033[1;2S", scan(SCAN_SHIFT_F4)},
    {"\033[1~", scan(SCAN_HOME)},    {"\033[4~", scan(SCAN_END)},
    {"\033[5~", scan(SCAN_PAGE_UP)}, {"\033[6~", scan(SCAN_PAGE_DOWN)},
    {"\033[2~", scan(SCAN_INSERT)},  {"\033[3~", scan(SCAN_DELETE)},
    {"\033OA", scan(SCAN_UP)},       {"\033OB", scan(SCAN_DOWN)},
    {"\033OC", scan(SCAN_RIGHT)},    {"\033OD", scan(SCAN_LEFT)},
};

KeySequenceTable xterm_like_table()
{
    KeySequenceTable table{};
    for (const Capability& c : XTERM_LIKE)
        add_key_sequence(table, c.bytes, c.key);
    add_common_key_sequences(table);
    return table;
}

// A description with F1-F4 and the cursor keys only (vt100): no PageDown.
KeySequenceTable vt100_like_table()
{
    KeySequenceTable table{};
    for (const char* bytes : {"\033OP", "\033OQ", "\033OR", "\033OS"})
        add_key_sequence(table, bytes, scan(SCAN_F1 + (bytes[2] - 'P')));
    add_common_key_sequences(table);
    return table;
}

std::u32string units(const std::string& bytes)
{
    std::u32string out;
    for (char c : bytes)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

struct DecodeCase {
    const char* what;
    std::u32string input;
    bool more_may_come;
    KeyDecodeStatus status;
    int length;
    PcKey key;
};

void check_cases(const KeySequenceTable& table, const std::vector<DecodeCase>& cases)
{
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.more_may_come ? ", more may come" : ", no more"));
        KeyDecode d = decode_key(table, c.input, c.more_may_come);
        EXPECT_EQ(d.status, c.status);
        if (c.status == KEY_PARTIAL)
            continue;
        EXPECT_EQ(d.length, c.length);
        EXPECT_EQ(describe(d.key), describe(c.key));
    }
}

}  // namespace

TEST(KeyCapabilities, NameTheKeysTheProgramUses)
{
    struct Case {
        const char* name;
        PcKey key;
    };
    const Case cases[] = {
        {"kf1", scan(SCAN_F1)},          {"kf10", scan(SCAN_F10)},
        {"kf16", scan(SCAN_SHIFT_F4)},   {"kf28", scan(SCAN_CTRL_F4)},
        {"kf52", scan(SCAN_ALT_F4)},     {"khome", scan(SCAN_HOME)},
        {"kpp", scan(SCAN_PAGE_UP)},     {"knp", scan(SCAN_PAGE_DOWN)},
        {"kich1", scan(SCAN_INSERT)},    {"kdch1", scan(SCAN_DELETE)},
        {"kcub1", scan(SCAN_LEFT)},      {"kend", scan(SCAN_END)},
        {"kcuu1", scan(SCAN_UP)},        {"kcud1", scan(SCAN_DOWN)},
        {"ka1", scan(SCAN_HOME)},        {"kc3", scan(SCAN_PAGE_DOWN)},
        {"kent", character(CHAR_ENTER)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int found = 0;
        for (const KeyCapability& k : key_capabilities())
            if (std::strcmp(k.name, c.name) == 0) {
                ++found;
                EXPECT_EQ(describe(k.key), describe(c.key));
            }
        EXPECT_EQ(found, 1);
    }
    // F11, F13 and the mouse are of no use to the program.
    for (const KeyCapability& k : key_capabilities())
        for (const char* unused : {"kf11", "kf13", "kmous", "kbs"})
            EXPECT_STRNE(k.name, unused);
}

TEST(KeySequenceTable, TheFirstKeyForASequenceStaysAndOnlyEscapeSequencesAreKept)
{
    KeySequenceTable table{};
    add_key_sequence(table, "\033[1~", scan(SCAN_HOME));
    add_key_sequence(table, "\033[1~", scan(SCAN_INSERT));       // a later form of the same bytes
    add_key_sequence(table, "\177", character(CHAR_BACKSPACE));  // kbs: not an escape sequence
    add_key_sequence(table, "\033", character(CHAR_ESC));
    add_key_sequence(table, "\033[1234567890123~", scan(SCAN_F1));  // 16 bytes: too long
    add_key_sequence(table, nullptr, scan(SCAN_F1));
    ASSERT_EQ(table.count, 1);
    EXPECT_STREQ(table.rows[0].bytes, "\033[1~");
    EXPECT_EQ(describe(table.rows[0].key), describe(scan(SCAN_HOME)));

    for (int i = 0; table.count < KEY_SEQUENCES_MAX; ++i)
        add_key_sequence(table, ("\033[" + std::to_string(i) + "z").c_str(), scan(SCAN_F2));
    add_key_sequence(table, "\033[A", scan(SCAN_UP));  // no room left: ignored, no overrun
    EXPECT_EQ(table.count, KEY_SEQUENCES_MAX);
    EXPECT_EQ(decode_key(table, U"\033[A", false).status, KEY_UNKNOWN);
}

TEST(DecodeKey, CharactersAndTheLoneEsc)
{
    check_cases(xterm_like_table(),
                {
                    {"a letter", U"a", true, KEY_DECODED, 1, character('a')},
                    {"a letter before Esc", U"a\033", true, KEY_DECODED, 1, character('a')},
                    {"Enter", U"\r", true, KEY_DECODED, 1, character(CHAR_ENTER)},
                    {"DEL is Backspace", U"\177", true, KEY_DECODED, 1, character(CHAR_BACKSPACE)},
                    {"a control character", U"\001", true, KEY_DECODED, 1, DROPPED},
                    {"a letter outside ASCII is one key", U"\u00e9x", true, KEY_DECODED, 1,
                     character(0xE9)},
                    {"a character beyond the BMP is one key", U"\U0001F600", true, KEY_DECODED, 1,
                     character(0x1F600)},
                    {"a format character", U"\u200e", true, KEY_DECODED, 1, DROPPED},
                    {"Esc, the delay not yet passed", U"\033", true, KEY_PARTIAL, 0, {}},
                    {"Esc followed by nothing within the delay", U"\033", false, KEY_DECODED, 1,
                     character(CHAR_ESC)},
                });
}

TEST(DecodeKey, AltWithAKeyIsOneUnknownExtendedKey)
{
    check_cases(
        xterm_like_table(),
        {
            {"Alt+f", U"\033f", true, KEY_UNKNOWN, 2, UNKNOWN},
            {"Alt+x, nothing after", U"\033x", false, KEY_UNKNOWN, 2, UNKNOWN},
            {"Alt+c then a typed letter", U"\033ca", true, KEY_UNKNOWN, 2, UNKNOWN},
            {"Alt+Enter", U"\033\r", true, KEY_UNKNOWN, 2, UNKNOWN},
            {"Alt+Backspace", U"\033\177", true, KEY_UNKNOWN, 2, UNKNOWN},
            {"Alt+e acute", U"\033\u00e9", true, KEY_UNKNOWN, 2, UNKNOWN},
            {"Alt+[ (a CSI with nothing after)", U"\033[", false, KEY_UNKNOWN, 2, UNKNOWN},
            {"Alt+O (an SS3 with nothing after)", U"\033O", false, KEY_UNKNOWN, 2, UNKNOWN},
            {"Alt+Esc, the delay not yet passed", U"\033\033", true, KEY_PARTIAL, 0, {}},
            {"Alt+Esc", U"\033\033", false, KEY_UNKNOWN, 2, UNKNOWN},
            {"Alt+Esc then Esc", U"\033\033\033", true, KEY_UNKNOWN, 2, UNKNOWN},
            {"Alt+Up", U"\033\033[A", true, KEY_UNKNOWN, 4, UNKNOWN},
            {"Alt+F1", U"\033\033OP", true, KEY_UNKNOWN, 4, UNKNOWN},
            {"Alt with an unknown sequence", U"\033\033[99z", true, KEY_UNKNOWN, 6, UNKNOWN},
            {"Alt with a sequence still coming", U"\033\033[1;", true, KEY_PARTIAL, 0, {}},
            {"Alt+Alt+f", U"\033\033f", true, KEY_UNKNOWN, 3, UNKNOWN},
        });
}

TEST(DecodeKey, KnownSequencesAreTheirKeys)
{
    check_cases(
        xterm_like_table(),
        {
            {"F1 (SS3)", U"\033OP", true, KEY_DECODED, 3, scan(SCAN_F1)},
            {"F5", U"\033[15~", true, KEY_DECODED, 5, scan(SCAN_F5)},
            {"F10 then a letter", U"\033[21~q", true, KEY_DECODED, 5, scan(SCAN_F10)},
            {"PageDown", U"\033[6~", false, KEY_DECODED, 4, scan(SCAN_PAGE_DOWN)},
            {"Shift+F4", U"\033[1;2S", true, KEY_DECODED, 6, scan(SCAN_SHIFT_F4)},
            {"Ctrl+F4 (a common form)", U"\033[1;5S", true, KEY_DECODED, 6, scan(SCAN_CTRL_F4)},
            {"Alt+F4 (a common form)", U"\033[1;3S", true, KEY_DECODED, 6, scan(SCAN_ALT_F4)},
            {"Up, application mode", U"\033OA", true, KEY_DECODED, 3, scan(SCAN_UP)},
            {"Up, normal mode", U"\033[A", true, KEY_DECODED, 3, scan(SCAN_UP)},
            {"Home, tmux form", U"\033[1~", true, KEY_DECODED, 4, scan(SCAN_HOME)},
            {"End, xterm form", U"\033[F", true, KEY_DECODED, 3, scan(SCAN_END)},
            {"End, SS3 form", U"\033OF", true, KEY_DECODED, 3, scan(SCAN_END)},
            {"F5 half read", U"\033[15", true, KEY_PARTIAL, 0, {}},
            {"F1 half read", U"\033O", true, KEY_PARTIAL, 0, {}},
        });
}

TEST(DecodeKey, UnknownSequencesAreSwallowedWholeUpToTheirFinalByte)
{
    check_cases(xterm_like_table(),
                {
                    {"Ctrl+PageDown", U"\033[6;5~", true, KEY_UNKNOWN, 6, UNKNOWN},
                    {"Ctrl+PageDown then a letter", U"\033[6;5~x", true, KEY_UNKNOWN, 6, UNKNOWN},
                    {"a made-up final byte", U"\033[99z", true, KEY_UNKNOWN, 5, UNKNOWN},
                    {"F11", U"\033[23~", true, KEY_UNKNOWN, 5, UNKNOWN},
                    {"F12 half read", U"\033[24", true, KEY_PARTIAL, 0, {}},
                    {"Ctrl+PageDown half read", U"\033[6;5", true, KEY_PARTIAL, 0, {}},
                    {"cut short by the delay", U"\033[6;5", false, KEY_UNKNOWN, 5, UNKNOWN},
                    {"private parameters", U"\033[?1;2c", true, KEY_UNKNOWN, 7, UNKNOWN},
                    {"an intermediate byte", U"\033[1 q", true, KEY_UNKNOWN, 5, UNKNOWN},
                    {"parameters and intermediates", U"\033[1;2$y", true, KEY_UNKNOWN, 7, UNKNOWN},
                    {"Shift+Up", U"\033[1;2A", true, KEY_UNKNOWN, 6, UNKNOWN},
                    {"SS3 keypad key", U"\033Oq", true, KEY_UNKNOWN, 3, UNKNOWN},
                    {"SS3 with a parameter", U"\033O2P", true, KEY_UNKNOWN, 4, UNKNOWN},
                    {"SS3 with a parameter, half read", U"\033O2", true, KEY_PARTIAL, 0, {}},
                    {"Linux console F1", U"\033[[A", true, KEY_UNKNOWN, 4, UNKNOWN},
                    {"Linux console F1 half read", U"\033[[", true, KEY_PARTIAL, 0, {}},
                    {"broken by a control character", U"\033[12\r", true, KEY_UNKNOWN, 4, UNKNOWN},
                    {"broken by Esc", U"\033[12\033", true, KEY_UNKNOWN, 4, UNKNOWN},
                });
}

TEST(DecodeKey, ASequenceTheDescriptionLacksIsSwallowed)
{
    KeySequenceTable vt100 = vt100_like_table();
    check_cases(vt100, {
                           {"PageDown", U"\033[6~", true, KEY_UNKNOWN, 4, UNKNOWN},
                           {"Insert then a letter", U"\033[2~a", true, KEY_UNKNOWN, 4, UNKNOWN},
                           {"F5", U"\033[15~", true, KEY_UNKNOWN, 5, UNKNOWN},
                           {"F1", U"\033OP", true, KEY_DECODED, 3, scan(SCAN_F1)},
                           {"Down", U"\033[B", true, KEY_DECODED, 3, scan(SCAN_DOWN)},
                       });
    // A description's own sequence that no structure rule would end where it ends.
    KeySequenceTable linux_console{};
    add_key_sequence(linux_console, "\033[[A", scan(SCAN_F1));
    check_cases(linux_console,
                {
                    {"Linux console F1 known", U"\033[[Ab", true, KEY_DECODED, 4, scan(SCAN_F1)},
                });
}

// What a terminal sends for several keys pressed one after another comes apart
// into exactly those keys.
TEST(DecodeKey, KeysBackToBackAreTakenOneAtATime)
{
    KeySequenceTable table = xterm_like_table();
    std::u32string input = units("a\033OP\033[6;5~b\033f\033[6~\033\033[A\r\033[99zc") + U"\033";
    std::vector<std::string> keys;
    while (!input.empty()) {
        KeyDecode d = decode_key(table, input, false);
        ASSERT_NE(d.status, KEY_PARTIAL);
        ASSERT_GT(d.length, 0);
        keys.push_back(describe(d.key));
        input.erase(0, static_cast<std::size_t>(d.length));
    }
    std::vector<std::string> expected = {
        describe(character('a')),
        describe(scan(SCAN_F1)),
        describe(UNKNOWN),
        describe(character('b')),
        describe(UNKNOWN),
        describe(scan(SCAN_PAGE_DOWN)),
        describe(UNKNOWN),
        describe(character(CHAR_ENTER)),
        describe(UNKNOWN),
        describe(character('c')),
        describe(character(CHAR_ESC)),
    };
    EXPECT_EQ(keys, expected);
}

TEST(PcKeyForChar, CharactersTheProgramReads)
{
    struct Case {
        unsigned int ch;
        bool known;
        int code;
    };
    const Case cases[] = {
        {8, true, 8},
        {127, true, 8},
        {10, true, 13},
        {13, true, 13},
        {9, true, 9},
        {27, true, 27},
        {' ', true, ' '},
        {'~', true, '~'},
        {'a', true, 'a'},
        {0, false, 0},
        {3, false, 0},
        {0x9B, false, 0},
        // Characters beyond ASCII are one key each, their code point; what is no
        // character to type (format, private use, surrogate, unassigned) is dropped.
        {0xA0, true, 0xA0},
        {0xE9, true, 0xE9},
        {0x2500, true, 0x2500},
        {0x65E5, true, 0x65E5},
        {0x1F600, true, 0x1F600},
        {0x200E, false, 0},
        {0x2028, false, 0},
        {0xE000, false, 0},
        {0xD800, false, 0},
        {0x378, false, 0},
        {0x110000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch);
        PcKey key = pc_key_for_char(c.ch);
        EXPECT_EQ(key.known, c.known);
        EXPECT_FALSE(key.extended);
        if (c.known) {
            EXPECT_EQ(key.code, c.code);
        }
    }
}
