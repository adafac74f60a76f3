// The console grid: wrap, scroll, scrolling off, clearing, window confinement,
// colours and key reading on the memory back end.
#include <string>

#include "support/screen_fixture.h"
#include "ui/backend_memory.h"
#include "ui/console.h"

namespace {

// A blank console with nothing of the program's screen on it.
class Console : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        console_reset();
    }
    // Text of columns first..last of a row.
    std::string cells(int row, int first, int last) const
    {
        return row_text(row).substr(first - 1, last - first + 1);
    }
};

}  // namespace

TEST_F(Console, WrapsAtTheWindowEdgeAndScrollsAtItsEnd)
{
    console_window(11, 5, 20, 7);  // 10 columns, 3 rows
    console_write("0123456789abcdefghijABCDEFGHIJxyz");
    EXPECT_EQ(cells(5, 11, 20), "abcdefghij");
    EXPECT_EQ(cells(6, 11, 20), "ABCDEFGHIJ");
    EXPECT_EQ(cells(7, 11, 20), "xyz       ");
    EXPECT_EQ(console_column(), 4);
    EXPECT_EQ(console_row(), 3);
    // Nothing outside the window moved.
    EXPECT_EQ(row_trimmed(4), "");
    EXPECT_EQ(row_trimmed(8), "");
    EXPECT_EQ(char_at(10, 5), ' ');
    EXPECT_EQ(char_at(21, 7), ' ');
}

TEST_F(Console, CarriageReturnAndLineFeed)
{
    console_window(1, 1, 80, 3);
    console_write("abc\ndef\r\nghi\r\nxyz");
    EXPECT_EQ(row_trimmed(1), "   def");  // "abc" scrolled away
    EXPECT_EQ(row_trimmed(2), "ghi");
    EXPECT_EQ(row_trimmed(3), "xyz");
    console_write("\rQ");
    EXPECT_EQ(row_trimmed(3), "Qyz");
}

TEST_F(Console, FirstLineFeedKeepsTheColumn)
{
    console_write("abc\ndef");
    EXPECT_EQ(row_trimmed(1), "abc");
    EXPECT_EQ(row_trimmed(2), "   def");
}

TEST_F(Console, FullLastCellScrollsOnlyWhenScrollingIsOn)
{
    const std::string bar(80, '#');
    console_window(1, 23, 80, 23);
    console_write(bar);
    EXPECT_EQ(row_trimmed(23), "") << "with scrolling on the one-row window scrolls away";

    console_set_scrolling(false);
    console_write(bar);
    console_set_scrolling(true);
    EXPECT_EQ(row_text(23), bar);
    EXPECT_EQ(row_trimmed(22), "");
    EXPECT_EQ(row_trimmed(24), "");
}

TEST_F(Console, ClearToEndOfRowStopsAtTheWindowEdge)
{
    console_write(std::string(80, 'x'));
    console_window(21, 1, 40, 2);
    console_goto(5, 1);
    console_set_background(4);
    console_clear_to_eol();
    EXPECT_EQ(row_text(1), std::string(24, 'x') + std::string(16, ' ') + std::string(40, 'x'));
    EXPECT_EQ(bg_at(24, 1), 0);
    EXPECT_EQ(bg_at(25, 1), 4);
    EXPECT_EQ(bg_at(40, 1), 4);
    EXPECT_EQ(bg_at(41, 1), 0);
    EXPECT_EQ(console_column(), 5) << "clearing leaves the cursor";
}

TEST_F(Console, ClearFillsTheWindowInTheCurrentColoursAndHomesTheCursor)
{
    console_write(std::string(80 * 3, 'x'));
    console_window(3, 2, 5, 3);
    console_goto(2, 2);
    console_set_foreground(14);
    console_set_background(1);
    console_clear();
    EXPECT_EQ(row_text(1), std::string(80, 'x'));
    EXPECT_EQ(row_text(2).substr(0, 6), "xx   x");
    EXPECT_EQ(row_text(3).substr(0, 6), "xx   x");
    EXPECT_EQ(attr_at(3, 2), 0x1E);
    EXPECT_EQ(attr_at(5, 3), 0x1E);
    EXPECT_EQ(attr_at(6, 3), 0x07);
    EXPECT_EQ(console_column(), 1);
    EXPECT_EQ(console_row(), 1);
}

TEST_F(Console, GotoIsRelativeToTheWindowAndIgnoresPlacesOutsideIt)
{
    console_window(11, 5, 20, 7);
    console_goto(3, 2);
    console_put_char('A');
    EXPECT_EQ(char_at(13, 6), 'A');
    console_goto(11, 1);
    console_goto(0, 1);
    console_goto(1, 4);
    EXPECT_EQ(console_column(), 4);
    EXPECT_EQ(console_row(), 2);
}

TEST_F(Console, BellRingsInsteadOfBeingDrawn)
{
    console_write("a\ab");
    EXPECT_EQ(row_trimmed(1), "ab");
    EXPECT_EQ(memory_backend_bells(), 1);
}

TEST_F(Console, OtherControlBytesAreCharacters)
{
    console_write(std::string("\x01\x08\x1b\x00", 4));
    // Byte 0 is a blank cell.
    EXPECT_EQ(row_text(1).substr(0, 4), "\x01\x08\x1b ");
}

TEST_F(Console, AttributeCarriesColoursBrightAndBlink)
{
    struct Case {
        int foreground, background;
        bool bright;
        unsigned char attr;
    };
    const Case cases[] = {
        {7, 0, false, 0x07}, {14, 4, false, 0x4E}, {1, 3, true, 0x39},         {9, 3, true, 0x39},
        {4, 8, false, 0x04}, {8, 15, false, 0x78}, {14 + 128, 1, false, 0x9E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.foreground << " on " << c.background);
        console_set_foreground(c.foreground);
        console_set_background(c.background);
        console_set_bright(c.bright);
        EXPECT_EQ(console_attribute(), c.attr);
        console_put_char('x');
        EXPECT_EQ(attr_at(console_column() - 1, 1), c.attr);
    }
}

TEST_F(Console, ReadByteShowsTheGridBeforeWaiting)
{
    console_write("ready");
    type("y");
    EXPECT_EQ(console_read_byte(), 'y');
    const Screen& shown = memory_backend_shown();
    EXPECT_EQ(shown.cells[0][0].ch, 'r');
    EXPECT_EQ(shown.cells[0][4].ch, 'y');
    EXPECT_THROW(console_read_byte(), ScriptEnded);
}

TEST_F(Console, RefreshShowsTheGrid)
{
    console_write("busy");
    console_refresh();
    EXPECT_GE(memory_backend_shows(), 1);
    EXPECT_EQ(memory_backend_shown().cells[0][3].ch, 'y');
}

// A text's characters are one cell each; the program's own code page bytes keep
// their glyphs, and the same byte in a text is a Latin-1 letter, not a rule.
TEST_F(Console, TextCharactersAreOneCellEachBesideTheProgramsGlyphs)
{
    console_write("\xc4\xb3\xdb");
    console_put_glyph(0x07);
    console_write("\xfe ");
    console_write_text("caf\xc3\xa9 \xd0\x9f\xd1\x80\xd0\xb8 \xe6\x97\xa5\xe6\x9c\xac e\xcc\x81 "
                       "\xe2\x80\x8b\xc4|");
    EXPECT_EQ(row_utf8(1), "\u2500\u2502\u2588\u2022\u25a0 caf\u00e9 \u041f\u0440\u0438 "
                           "\ufffd\ufffd e\ufffd \ufffd\u00c4|");
    EXPECT_EQ(console_column(), 25);
    EXPECT_EQ(memory_backend_bells(), 0);
}
