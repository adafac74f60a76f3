// The form editor on the memory back end: overwrite typing, the editing keys, moving
// between fields, the command keys of full and reduced mode, and the key bar.
#include <cstdio>
#include <string>

#include "support/screen_fixture.h"
#include "ui/backend_memory.h"
#include "ui/console.h"
#include "ui/form_editor.h"
#include "ui/windows.h"

namespace {

constexpr int TEXT_TOP = 3;  // screen row of the text window's first row

class FormEditor : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        select_window(WIN_TEXT);
        set_colors(7, 1);
        reset_form();
    }

    int run(bool full = true)
    {
        int code = run_form(full);
        EXPECT_EQ(keys_left(), 0u);
        return code;
    }
};

TEST_F(FormEditor, DrawsLabelBracketsAndCells)
{
    add_field(10, 2, 1, "Reporting level:", "5");
    add_field(4, 4, 4, "Target reader's level:", "10.0");
    keys({"Esc"});
    run(false);
    EXPECT_EQ(row_trimmed(TEXT_TOP + 1), "         Reporting level: [5]");
    EXPECT_EQ(row_trimmed(TEXT_TOP + 3), "   Target reader's level: [10.0]");
    EXPECT_EQ(char_at(28, TEXT_TOP + 1), '5');
    EXPECT_EQ(char_at(28, TEXT_TOP + 3), '1');
}

TEST_F(FormEditor, OneCellFieldKeepsOnlyTheLastCharacter)
{
    add_field(10, 2, 1, "Level:", "5");
    type("73");
    keys({"Enter"});
    EXPECT_EQ(run(false), FORM_ACCEPT);
    EXPECT_STREQ(field_text("Level:"), "3");
    EXPECT_EQ(char_at(18, TEXT_TOP + 1), '3');
    EXPECT_EQ(screen.column, 18) << "the cursor stays on the one cell";
}

TEST_F(FormEditor, DeleteShiftsTheRestLeftAndBlanksTheLastCell)
{
    add_field(1, 1, 4, "T:", "10.0");
    type("2");
    keys({"Left", "Delete", "Tab"});
    EXPECT_EQ(run(), FORM_ACCEPT);
    EXPECT_STREQ(field_text("T:"), "0.0");
    EXPECT_EQ(row_text(TEXT_TOP).substr(0, 9), "T: [0.0 ]");
}

TEST_F(FormEditor, BackspaceRemovesTheCellBeforeTheCursor)
{
    add_field(1, 1, 4, "T:", "abcd");
    keys({"Backspace", "Right", "Right", "Backspace", "Left", "Left", "Left", "Right", "Right",
          "Right", "Right", "Right"});
    type("Z");
    keys({"Enter"});
    run();
    // Backspace at cell 0 did nothing, the second removed "b"; Right stopped at cell 3.
    EXPECT_STREQ(field_text("T:"), "acdZ");
}

TEST_F(FormEditor, FieldTextDropsOnlyTrailingBlanks)
{
    add_field(1, 1, 6, "A:", " ab");
    add_field(1, 2, 6, "B:", "");
    add_field(1, 3, 3, "C:", "abcdef");
    EXPECT_STREQ(field_text("A:"), " ab");
    EXPECT_STREQ(field_text("B:"), "");
    EXPECT_STREQ(field_text("C:"), "abc") << "only the first width characters count";
}

TEST_F(FormEditor, EachFieldKeepsItsCursorWhileMovingBetweenFields)
{
    add_field(1, 1, 4, "A:", "aaaa");
    add_field(1, 2, 4, "B:", "bbbb");
    add_field(1, 3, 4, "C:", "cccc");
    keys({"Right", "Right", "Right", "Down"});
    type("X");
    keys({"Up"});
    type("Y");  // back on cell 3 of A, where its cursor was
    keys({"Up"});
    type("Z");  // Up on the first field changes nothing
    keys({"End"});
    type("E");
    keys({"Down"});
    type("F");  // Down on the last field changes nothing
    keys({"Home"});
    type("H");
    keys({"Enter"});
    run();
    EXPECT_STREQ(field_text("A:"), "aaaH");
    EXPECT_STREQ(field_text("B:"), "Xbbb");
    EXPECT_STREQ(field_text("C:"), "EFcc");
}

TEST_F(FormEditor, F6ClearsOnlyTheCurrentField)
{
    add_field(1, 1, 4, "A:", "aaaa");
    add_field(1, 2, 4, "B:", "bbbb");
    keys({"Down", "Right", "F6"});
    type("Q");
    keys({"Enter"});
    run(false);
    EXPECT_STREQ(field_text("A:"), "aaaa");
    EXPECT_STREQ(field_text("B:"), "Q");
    EXPECT_EQ(row_text(TEXT_TOP + 1).substr(0, 9), "B: [Q   ]");
}

TEST_F(FormEditor, CommandKeysEndTheFormOnlyInFullMode)
{
    struct Case {
        const char* key;
        int full_code;
    } cases[] = {
        {"F1", FORM_CHANGE},
        {"F2", FORM_ADD},
        {"F3", FORM_DELETE},
        {"PageUp", FORM_PREVIOUS},
        {"PageDown", FORM_NEXT},
        {"F4", FORM_SEARCH},
        {"Shift+F4", FORM_SEARCH_AGAIN},
        {"Ctrl+F4", FORM_SEARCH_AGAIN},
        {"Alt+F4", FORM_SEARCH_AGAIN},
        {"F5", FORM_SAVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        reset_form();
        add_field(1, 1, 4, "A:", "aaaa");
        keys({c.key});
        EXPECT_EQ(run(true), c.full_code);
        reset_form();
        add_field(1, 1, 4, "A:", "aaaa");
        keys({c.key, "Esc"});
        EXPECT_EQ(run(false), FORM_DONE);
    }
}

TEST_F(FormEditor, EscTabAndEnterEndBothModes)
{
    struct Case {
        const char* key;
        int code;
    } cases[] = {{"Esc", FORM_DONE}, {"Tab", FORM_ACCEPT}, {"Enter", FORM_ACCEPT}};
    for (bool full : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + (full ? " full" : " reduced"));
            reset_form();
            add_field(1, 1, 4, "A:", "aaaa");
            keys({c.key});
            EXPECT_EQ(run(full), c.code);
        }
}

TEST_F(FormEditor, OtherKeysDoNothing)
{
    add_field(1, 1, 4, "A:", "abcd");
    keys({"F7", "F8", "F9", "F10", "Insert"});
    memory_backend_keys("\x01\x7f\x80");
    keys({"Enter"});
    run();
    EXPECT_STREQ(field_text("A:"), "abcd");
}

TEST_F(FormEditor, IgnoresASeventeenthField)
{
    for (int i = 0; i < 17; ++i) {
        char label[8];
        std::snprintf(label, sizeof label, "F%d:", i);
        add_field(1, 1, 2, label, "x");
    }
    EXPECT_EQ(form.count, FORM_FIELD_MAX);
    EXPECT_STREQ(field_text("F16:"), "");
}

TEST_F(FormEditor, KeyBarShowsTheCommandsOfItsMode)
{
    add_field(1, 1, 4, "A:", "aaaa");
    keys({"Esc"});
    run(true);
    EXPECT_EQ(row_trimmed(25),
              "F1 Change  F2 Add  F3 Delete  F4 Search  F5 Save  F6 Clear  Esc Done");
    int fkey_fg = 1;  // default key-bar foreground
    EXPECT_EQ(fg_at(1, 25), fkey_fg + 8) << "key names are bright";
    EXPECT_EQ(fg_at(4, 25), fkey_fg) << "labels are not";
    EXPECT_EQ(fg_at(61, 25), fkey_fg + 8);

    reset_form();
    add_field(1, 1, 4, "A:", "aaaa");
    keys({"Esc"});
    run(false);
    EXPECT_EQ(row_trimmed(25), "Esc Done");
}

TEST_F(FormEditor, CursorShownWhileEditingHiddenAfter)
{
    add_field(1, 1, 4, "A:", "aaaa");
    EXPECT_THROW(run_form(true), ScriptEnded);
    EXPECT_TRUE(screen.cursor_visible);
    EXPECT_EQ(screen.column, 5) << "on the first cell of the first field";
    EXPECT_EQ(row_text(1).substr(75, 4), "    ");
    reset_form();
    add_field(1, 1, 4, "A:", "aaaa");
    keys({"Esc"});
    run(true);
    EXPECT_FALSE(screen.cursor_visible);
    EXPECT_EQ(row_text(1).substr(75, 4), "Wait");
}

// A field's width counts characters: UTF-8 typed and given comes back whole, one cell
// each, and a byte of no valid sequence comes back as it went in.
TEST_F(FormEditor, FieldsHoldUtf8CharactersOneCellEach)
{
    add_field(1, 5, 4, "A:", "");
    add_field(1, 6, 6, "B:", "na\xc3\xafve\xe6\x97\xa5x");
    add_field(1, 7, 3, "C:",
              "a\xe9"
              "b");
    // Five characters in four cells: the last overwrites the fourth; then the second goes.
    type("\xc3\xa9\xc3\xa9\xd0\x96\xd0\x96\xd0\x96");
    keys({"Left", "Left", "Delete", "Tab"});
    run(false);
    EXPECT_EQ(std::string(field_text("A:")), "\xc3\xa9\xd0\x96\xd0\x96");
    EXPECT_EQ(std::string(field_text("B:")), "na\xc3\xafve\xe6\x97\xa5");
    EXPECT_EQ(std::string(field_text("C:")), "a\xe9"
                                             "b");
    EXPECT_EQ(row_utf8(TEXT_TOP + 4), "A: [\u00e9\u0416\u0416 ]");
    EXPECT_EQ(row_utf8(TEXT_TOP + 5), "B: [na\u00efve\ufffd]");
    EXPECT_EQ(row_utf8(TEXT_TOP + 6), "C: [a\u00e9"
                                      "b]");
}

}  // namespace
