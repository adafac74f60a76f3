// Byte offsets against the protocol's lines and UTF-16 units, both ways.
#include <gtest/gtest.h>

#include "lsp/text_positions.h"

namespace {

struct Place {
    int64_t offset;
    int64_t line;
    int64_t character;
};

}  // namespace

TEST(TextPositions, OffsetsAndPositionsAgreeAcrossLineEndsAndWideCharacters)
{
    // Line 0: a tab, é (2 bytes), an emoji (4 bytes, 2 units), "x"; CR LF.
    // Line 1: "ab", a lone CR. Line 2: "c", LF. Line 3: empty.
    const std::string text = "\t\xC3\xA9\xF0\x9F\x98\x80x\r\nab\rc\n";
    LineIndex index;
    index_lines(text, index);
    EXPECT_EQ(index.starts, (std::vector<int64_t>{0, 10, 13, 15}));
    const Place places[] = {
        {0, 0, 0},  {1, 0, 1},  {3, 0, 2},  {7, 0, 4},  {8, 0, 5},
        {10, 1, 0}, {12, 1, 2}, {13, 2, 0}, {15, 3, 0},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.offset);
        TextPosition at = position_of_offset(text, index, p.offset);
        EXPECT_EQ(at.line, p.line);
        EXPECT_EQ(at.character, p.character);
        EXPECT_EQ(offset_of_position(text, index, TextPosition{p.line, p.character}), p.offset);
    }
}

TEST(TextPositions, PositionsOutsideTheTextAreClamped)
{
    const std::string text = "ab\n\xF0\x9F\x98\x80z\n";
    LineIndex index;
    index_lines(text, index);
    // Past the end of a line: the line's end, before its LF.
    EXPECT_EQ(offset_of_position(text, index, TextPosition{0, 99}), 2);
    // Inside the emoji's surrogate pair: before the emoji.
    EXPECT_EQ(offset_of_position(text, index, TextPosition{1, 1}), 3);
    // Past the last line, or before the first.
    EXPECT_EQ(offset_of_position(text, index, TextPosition{9, 0}),
              static_cast<int64_t>(text.size()));
    EXPECT_EQ(offset_of_position(text, index, TextPosition{-1, 5}), 0);
    TextPosition end = position_of_offset(text, index, 1000);
    EXPECT_EQ(end.line, 2);
    EXPECT_EQ(end.character, 0);
}

TEST(TextPositions, BytesThatAreNoUtf8CountOneUnitEach)
{
    const std::string text = "\xFF\xC3x";
    LineIndex index;
    index_lines(text, index);
    EXPECT_EQ(position_of_offset(text, index, 3).character, 3);
    EXPECT_EQ(offset_of_position(text, index, TextPosition{0, 2}), 2);
}

TEST(TextPositions, ACursorCountsOnAsAFreshCountWould)
{
    const std::string text = "ab \xC3\xA9 cd\n\xF0\x9F\x98\x80 e\r\nfg \xC3\xA9\n";
    LineIndex index;
    index_lines(text, index);
    PositionCursor cursor;
    // Forward on a line, on to later lines, and back again, as the problems of
    // a check may come (a problem without words stands on the first line).
    for (int64_t offset : {0, 2, 3, 5, 8, 9, 13, 14, 17, 4, 1, 20, 21, 13}) {
        SCOPED_TRACE(offset);
        TextPosition fresh = position_of_offset(text, index, offset);
        TextPosition counted = next_position(text, index, cursor, offset);
        EXPECT_EQ(counted.line, fresh.line);
        EXPECT_EQ(counted.character, fresh.character);
    }
}
