// The line editor on the memory back end: editing keys, the bell on a full buffer,
// sideways scrolling of a long text, and the cursor and "Wait" around the call.
#include <cstring>
#include <string>

#include "config/settings.h"
#include "support/screen_fixture.h"
#include "ui/backend_memory.h"
#include "ui/console.h"
#include "ui/line_editor.h"
#include "ui/windows.h"

namespace {

constexpr int KEYBAR_ROW = 25;

class LineEditor : public ScreenFixture {
protected:
    // Run the editor over start with the scripted keys; returns the edited text.
    std::string edit(const std::string& start, std::size_t max_len = 80,
                     const char* prompt = "Edit: ")
    {
        std::memset(buffer, 0, sizeof buffer);
        std::memcpy(buffer, start.data(), start.size());
        select_window(WIN_KEYBAR);
        edit_line(prompt, buffer, max_len);
        EXPECT_EQ(keys_left(), 0u) << "keys left unread: only Enter ends the editor";
        return buffer;
    }

    // The cursor's column on row 25 when Enter was read (the editor leaves it there, and
    // edit() calls it with the key bar window current).
    int shown_cursor_column() const { return screen.left + screen.column - 1; }

    char buffer[PATH_CAPACITY];
};

TEST_F(LineEditor, BackspacesThenAppends)
{
    for (int i = 0; i < 5; ++i)
        keys({"Backspace"});
    type("Z");
    keys({"Enter"});
    EXPECT_EQ(edit("abcdefg"), "abZ");
    EXPECT_EQ(row_trimmed(KEYBAR_ROW), "Edit: abZ");
}

TEST_F(LineEditor, KeysAtTheEndsOfTheTextChangeNothing)
{
    keys({"Right", "Delete"});
    for (int i = 0; i < 5; ++i)
        keys({"Left"});
    keys({"Backspace"});
    type("Z");
    keys({"Enter"});
    EXPECT_EQ(edit("abc"), "Zabc");
}

TEST_F(LineEditor, IgnoresKeysOutsideItsSet)
{
    keys({"Left", "Esc", "Tab", "Home", "End", "Insert", "Up", "Down", "F1", "PageUp"});
    memory_backend_keys("\x7f\x01\x80\xff");
    type("X");
    keys({"Enter"});
    EXPECT_EQ(edit("ab"), "aXb");
}

TEST_F(LineEditor, EnterOnAnEmptyTextGivesTheEmptyText)
{
    keys({"Backspace", "Backspace", "Enter"});
    EXPECT_EQ(edit("ab"), "");
}

TEST_F(LineEditor, InsertsInTheMiddleAndMovesTheRestRight)
{
    keys({"Left", "Left"});
    type("X");
    keys({"Enter"});
    EXPECT_EQ(edit("abcd"), "abXcd");
    EXPECT_EQ(row_trimmed(KEYBAR_ROW), "Edit: abXcd");
    EXPECT_EQ(shown_cursor_column(), 10) << "the cursor follows the inserted character";
}

TEST_F(LineEditor, DeleteBlanksTheCellAfterTheNewEnd)
{
    keys({"Left", "Left", "Left", "Delete", "Enter"});
    EXPECT_EQ(edit("abcd"), "acd");
    EXPECT_EQ(row_text(KEYBAR_ROW).substr(0, 12), "Edit: acd   ");
    EXPECT_EQ(shown_cursor_column(), 8);
}

TEST_F(LineEditor, RingsTheBellOnAFullBufferAndDropsTheCharacter)
{
    type("f");
    keys({"Backspace"});
    type("f");
    keys({"Enter"});
    EXPECT_EQ(edit("abcde", 5), "abcdf");
    EXPECT_EQ(memory_backend_bells(), 1);
}

TEST_F(LineEditor, CutsAStartingTextLongerThanTheLimit)
{
    keys({"Enter"});
    EXPECT_EQ(edit("abcdefgh", 5), "abcde");
}

TEST_F(LineEditor, ShowsTheCursorWhileEditingAndHidesItAfter)
{
    // With no Enter in the script the editor is caught waiting for its next key.
    std::strcpy(buffer, "abc");
    EXPECT_THROW(edit_line("Edit: ", buffer, 80), ScriptEnded);
    EXPECT_TRUE(screen.cursor_visible);
    EXPECT_EQ(row_text(1).substr(75, 5), "     ") << "\"Wait\" is erased while keys are read";

    keys({"Enter"});
    edit("abc");
    EXPECT_FALSE(screen.cursor_visible);
    EXPECT_EQ(row_text(1).substr(75, 4), "Wait") << "and shown again afterwards";
}

TEST_F(LineEditor, RestoresTheWindowAndColoursOfTheCaller)
{
    select_window(WIN_TEXT);
    set_colors(14, 4);
    keys({"Enter"});
    std::strcpy(buffer, "abc");
    edit_line("Edit: ", buffer, 80);
    EXPECT_EQ(current_window(), WIN_TEXT);
    EXPECT_EQ(get_colors().fg, 14);
    EXPECT_EQ(get_colors().bg, 4);
}

// A path of 200 characters under an 11-column prompt: the row shows a slice of the text
// that always holds the cursor, and every edit lands at the cursor.
class LongLine : public LineEditor {
protected:
    static std::string long_text()
    {
        std::string text;
        for (int i = 0; i < 200; ++i)
            text.push_back(static_cast<char>('a' + i % 26));
        return text;
    }

    // The character shown under the cursor, as the editor last waited for a key.
    unsigned char under_cursor() const { return char_at(shown_cursor_column(), KEYBAR_ROW); }
};

TEST_F(LongLine, KeepsTheCursorOnTheRowAtTheEnd)
{
    keys({"Enter"});
    std::string text = long_text();
    EXPECT_EQ(edit(text, PATH_CAPACITY - 1, "Edit Path: "), text);
    EXPECT_EQ(shown_cursor_column(), 80);
    // The last 69 characters fill columns 12 to 79; the cursor cell after them is blank.
    EXPECT_EQ(row_text(KEYBAR_ROW).substr(11, 68), text.substr(200 - 68));
    EXPECT_EQ(row_text(KEYBAR_ROW).substr(0, 11), "Edit Path: ");
}

TEST_F(LongLine, ScrollsLeftWithTheCursorAndInsertsThere)
{
    std::string text = long_text();
    struct Case {
        int lefts;
    } cases[] = {{1}, {68}, {69}, {150}, {199}, {200}, {230}};
    for (const Case& c : cases) {
        SCOPED_TRACE("lefts " + std::to_string(c.lefts));
        for (int i = 0; i < c.lefts; ++i)
            keys({"Left"});
        keys({"Enter"});
        edit(text, PATH_CAPACITY - 1, "Edit Path: ");
        int index = 200 - (c.lefts > 200 ? 200 : c.lefts);
        int column = shown_cursor_column();
        EXPECT_GE(column, 12);
        EXPECT_LE(column, 80);
        EXPECT_EQ(under_cursor(), static_cast<unsigned char>(text[index]));
    }
    for (int i = 0; i < 150; ++i)
        keys({"Left"});
    type("#");
    keys({"Enter"});
    std::string edited = edit(text, PATH_CAPACITY - 1, "Edit Path: ");
    EXPECT_EQ(edited, text.substr(0, 50) + "#" + text.substr(50));
}

TEST_F(LongLine, ScrollsRightAgainAndAcceptsMoreThanOneRow)
{
    std::string text = long_text();
    for (int i = 0; i < 200; ++i)
        keys({"Left"});
    for (int i = 0; i < 120; ++i)
        keys({"Right"});
    type("XYZ");
    keys({"Enter"});
    std::string edited = edit(text, PATH_CAPACITY - 1, "Edit Path: ");
    EXPECT_EQ(edited, text.substr(0, 120) + "XYZ" + text.substr(120));
    EXPECT_EQ(under_cursor(), static_cast<unsigned char>(text[120]));
    EXPECT_EQ(memory_backend_bells(), 0);
}

TEST_F(LongLine, ShortenedTextPullsTheViewBack)
{
    std::string text = long_text();
    for (int i = 0; i < 150; ++i)
        keys({"Backspace"});
    keys({"Enter"});
    EXPECT_EQ(edit(text, PATH_CAPACITY - 1, "Edit Path: "), text.substr(0, 50));
    EXPECT_EQ(row_trimmed(KEYBAR_ROW), "Edit Path: " + text.substr(0, 50));
}

// UTF-8 in a path: each character is one cell and is stepped over and removed whole.
TEST_F(LineEditor, TreatsAUtf8CharacterAsOneCell)
{
    keys({"Enter"});
    EXPECT_EQ(edit("caf\xc3\xa9/x"), "caf\xc3\xa9/x");
    EXPECT_EQ(row_trimmed(KEYBAR_ROW), "Edit: caf\x82/x") << "e acute is CP437 0x82";
    EXPECT_EQ(shown_cursor_column(), 13);

    keys({"Left", "Left", "Backspace", "Enter"});
    EXPECT_EQ(edit("caf\xc3\xa9/x"), "caf/x");
    EXPECT_EQ(row_trimmed(KEYBAR_ROW), "Edit: caf/x");
}

TEST_F(LineEditor, ShowsControlCharactersAsGlyphs)
{
    keys({"Enter"});
    EXPECT_EQ(edit("a\rb\nc\x07"
                   "d\x1b"),
              "a\rb\nc\x07"
              "d\x1b");
    EXPECT_EQ(row_text(KEYBAR_ROW).substr(6, 8), "a\rb\nc\x07"
                                                 "d\x1b");
    EXPECT_EQ(memory_backend_bells(), 0);
}

// A typed UTF-8 character is one key: one cell, one cursor step, removed whole.
TEST_F(LineEditor, TypesUtf8CharactersWhole)
{
    type("\xc3\xa9\xd0\x96\xe6\x97\xa5\xf0\x9f\x98\x80");  // é Ж 日 😀
    keys({"Left", "Backspace", "Enter"});
    EXPECT_EQ(edit(""), "\xc3\xa9\xd0\x96\xf0\x9f\x98\x80");
    EXPECT_EQ(row_utf8(KEYBAR_ROW), "Edit: \u00e9\u0416\ufffd");
    EXPECT_EQ(shown_cursor_column(), 9);
}

// The limit counts bytes: a character whose bytes would pass it is refused whole.
TEST_F(LineEditor, RefusesACharacterThatWouldPassTheByteLimitWhole)
{
    type("\xc3\xa9");
    type("z");
    keys({"Enter"});
    EXPECT_EQ(edit("abcd", 5), "abcdz");
    EXPECT_EQ(memory_backend_bells(), 1);
}

}  // namespace
