// Control characters on their way to a terminal that is not our grid: which
// characters count (C0, DEL and C1, as a lone byte or in UTF-8), and that every
// other character, valid UTF-8 of any length included, is left as it is.
#include <gtest/gtest.h>

#include <string>

#include "base/control_text.h"

namespace {

struct EscapeCase {
    const char* text;
    const char* escaped;
};

const EscapeCase ESCAPE_CASES[] = {
    {"plain name.txt", "plain name.txt"},
    {"a\x1b[2J\tb\n", "a\\x1b[2J\\x09b\\x0a"},  // C0
    {"del\x7f", "del\\x7f"},                    // DEL
    {"csi\x9b"
     "1m",
     "csi\\x9b1m"},                       // C1 as one byte
    {"\x80\x85\x9f", "\\x80\\x85\\x9f"},  // the ends of the C1 range
    {"csi\xc2\x9b"
     "1m",
     "csi\\xc2\\x9b1m"},                           // U+009B in UTF-8
    {"\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},  // U+0080 and U+009F
    {"caf\xc3\xa9", "caf\xc3\xa9"},                // an accented letter
    {"\xc2\xa0\xc2\xa9", "\xc2\xa0\xc2\xa9"},      // just past the C1 range
    {"\xdb\x9b \xe2\x80\x9b \xf0\x9f\x98\x80", "\xdb\x9b \xe2\x80\x9b \xf0\x9f\x98\x80"},
    {"\xe0\x80\x9b", "\xe0\\x80\\x9b"},  // overlong: no character, bytes alone
    {"\xa0latin\xe9", "\xa0latin\xe9"},  // Latin-1 letters stay bytes
    {"cut\xc2", "cut\xc2"},              // a sequence cut at the end
};

TEST(ControlText, EscapesEveryByteOfEachControlCharacterAndNothingElse)
{
    for (const EscapeCase& c : ESCAPE_CASES) {
        SCOPED_TRACE(c.escaped);
        std::string out = "kept:";
        append_escaped(out, c.text);
        EXPECT_EQ(out, std::string("kept:") + c.escaped);
    }
}

struct UnitCase {
    const char* text;
    std::size_t length;
    bool control;
};

const UnitCase UNIT_CASES[] = {
    {"\x1b[", 1, true},
    {"\x9b"
     "1",
     1, true},
    {"\xc2\x9b"
     "1",
     2, true},
    {"\xc2\xa0", 2, false},
    {"\xdb\x9b", 2, false},
    {"\xe2\x80\x9b", 3, false},
    {"\xc2"
     "A",
     1, false},
    {"A", 1, false},
};

TEST(ControlText, TakesAValidSequenceWholeAndAnyOtherByteAlone)
{
    for (const UnitCase& c : UNIT_CASES) {
        std::string text = c.text;
        SCOPED_TRACE(testing::PrintToString(text));
        TextUnit unit = next_text_unit(text.data(), text.size());
        EXPECT_EQ(unit.length, c.length);
        EXPECT_EQ(unit.control, c.control);
    }
}

}  // namespace
