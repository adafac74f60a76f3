// The message box (rows, colours, closed only by Esc, window and colours kept,
// "Wait" shown after), its one stderr line in batch runs, and the wait indicator.
#include <string>

#include "check/outputs.h"
#include "config/settings.h"
#include "support/screen_fixture.h"
#include "ui/backend_memory.h"
#include "ui/console.h"
#include "ui/message_box.h"
#include "ui/windows.h"

namespace {

// The shown_ helpers read the frame captured when message_box asked for its key; attr_at and
// row_trimmed from ScreenFixture read the screen as it stands now. Once message_box returns the
// box is already erased, so its look has to be checked through the helpers.
class MessageBox : public ScreenFixture {
protected:
    void TearDown() override
    {
        // The batch test points this global at OUTPUT_REPORT. Putting it back here, and not at the
        // end of that test, also covers a test that leaves early.
        run_output = &OUTPUT_SCREEN;
        ScreenFixture::TearDown();
    }
    // The problem window as it was shown while the box waited for its key.
    std::string shown_row(int row) const
    {
        // The result keeps its trailing blanks, so a test can compare the full row or pass it
        // through trimmed first.
        std::string text;
        for (const Cell& c : memory_backend_shown_at_read().cells[row - 1])
            text.push_back(static_cast<char>(c.ch));
        return text;
    }
    // Column and row count from 1, the cell arrays from 0. An attribute holds the background in
    // its high four bits and the foreground in its low four: 0x4E is 14 on 4.
    unsigned char shown_attr(int column, int row) const
    {
        return memory_backend_shown_at_read().cells[row - 1][column - 1].attr;
    }
};

// Leading blanks stay, since the tests use them to prove the column at which the caption starts.
std::string trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace

TEST_F(MessageBox, ShowsItsLinesWithEscAndCaptionAtColumnSixty)
{
    keys({"Esc"});
    message_box("Noted", "Error opening phrase file", "", "", "");
    EXPECT_EQ(trimmed(shown_row(18)), "Error opening phrase file");
    EXPECT_EQ(trimmed(shown_row(19)), "");
    EXPECT_EQ(trimmed(shown_row(20)), "");
    // 59 blanks put the "E" of "Esc" in column 60.
    EXPECT_EQ(trimmed(shown_row(21)), std::string(59, ' ') + "Esc Noted");
    // Yellow on red for the text and "Esc ", brown (14 without the bright bit) on red.
    EXPECT_EQ(shown_attr(1, 18), 0x4E);
    // Row 19 holds an empty line, so its last column shows that the box colours fill the window
    // and not just the text.
    EXPECT_EQ(shown_attr(80, 19), 0x4E);
    // Columns 60 to 63 are the four characters of "Esc "; the five letters of "Noted" follow in 64
    // to 68.
    for (int column = 60; column <= 63; ++column)
        EXPECT_EQ(shown_attr(column, 21), 0x4E);
    for (int column = 64; column <= 68; ++column)
        EXPECT_EQ(shown_attr(column, 21), 0x46);
    // Gone after Esc: four blank rows in the problem colours, blue on cyan.
    for (int row = 18; row <= 21; ++row) {
        // These checks read the current screen, after message_box has returned.
        SCOPED_TRACE(row);
        EXPECT_EQ(row_trimmed(row), "");
        EXPECT_EQ(attr_at(1, row), 0x31);
        EXPECT_EQ(attr_at(80, row), 0x31);
    }
    EXPECT_EQ(keys_left(), 0u);
}

TEST_F(MessageBox, FourLinesAndCaptionOverwritingTheFourth)
{
    keys({"Esc"});
    // The temporary string lives until the end of the full statement, so its c_str() stays valid
    // while the box is open.
    message_box("Cancel", "one", "two", "three", std::string(70, 'x').c_str());
    EXPECT_EQ(trimmed(shown_row(18)), "one");
    EXPECT_EQ(trimmed(shown_row(19)), "two");
    EXPECT_EQ(trimmed(shown_row(20)), "three");
    // The ten characters of "Esc Cancel" cover columns 60 to 69, so of the 70 x's the first 59 and
    // the one in column 70 remain; ten blanks fill the row to 80.
    EXPECT_EQ(shown_row(21),
              std::string(59, 'x') + "Esc Cancel" + std::string(1, 'x') + std::string(10, ' '));
}

TEST_F(MessageBox, LongLineContinuesAndPushesLaterLinesDown)
{
    // Five rows of text in a four-row window: the first scrolls away.
    keys({"Esc"});
    // The first line has 82 characters: 80 fill a row and "bc" runs on into the next. With "next"
    // and two empty lines that makes five rows.
    message_box("Noted", (std::string(80, 'a') + "bc").c_str(), "next", "", "");
    EXPECT_EQ(trimmed(shown_row(18)), "bc");
    EXPECT_EQ(trimmed(shown_row(19)), "next");
    EXPECT_EQ(trimmed(shown_row(20)), "");
    EXPECT_EQ(trimmed(shown_row(21)), std::string(59, ' ') + "Esc Noted");
}

TEST_F(MessageBox, OnlyEscClosesIt)
{
    // There is no Esc among these keys, so the box uses them all up and the next read throws
    // ScriptEnded. The exception leaves message_box before it erases anything, which is why row 18
    // still has the text.
    keys({"Enter", "F1", "Space", "q", "Shift+F4"});
    EXPECT_THROW(message_box("Noted", "Still here", "", "", ""), ScriptEnded);
    EXPECT_EQ(row_trimmed(18), "Still here");

    keys({"Enter", "F10", "Esc"});
    message_box("Noted", "Again", "", "", "");
    // Nothing is left over: Enter and F10 were consumed by the box and not passed on to its
    // caller.
    EXPECT_EQ(keys_left(), 0u);
    EXPECT_EQ(row_trimmed(18), "");
}

TEST_F(MessageBox, KeepsTheCallersWindowAndColoursAndShowsWait)
{
    // Window, colours and cursor all get values that differ from the box's own, so a missing
    // restore shows up in the checks below.
    select_window(WIN_TEXT);
    set_colors(2, 5);
    console_goto(4, 6);
    keys({"Esc"});
    message_box("Noted", "Note", "", "", "");
    EXPECT_EQ(current_window(), WIN_TEXT);
    EXPECT_EQ(get_colors().fg, 2);
    EXPECT_EQ(get_colors().bg, 5);
    // Foreground 2 on background 5 gives 0x52, so the attribute in use is restored along with the
    // remembered colours.
    EXPECT_EQ(console_attribute(), 0x52);
    EXPECT_EQ(console_column(), 4);
    EXPECT_EQ(console_row(), 6);
    // Erased while the box waited, shown once it closed.
    EXPECT_EQ(shown_row(1).substr(75, 4), "    ");
    // Index 75 is column 76, the first column of the indicator.
    EXPECT_EQ(row_text(1).substr(75, 4), "Wait");
}

TEST_F(MessageBox, MonochromeIsLightGreyWithBrightEsc)
{
    monochrome();
    keys({"Esc"});
    message_box("Noted", "Plain", "", "", "");
    // Without colour the text and the caption are both 0x07; only "Esc " gets the bright bit,
    // giving 0x0F.
    EXPECT_EQ(shown_attr(1, 18), 0x07);
    EXPECT_EQ(shown_attr(60, 21), 0x0F);
    EXPECT_EQ(shown_attr(64, 21), 0x07);
    // The emptied window is grey here too, not the blue on cyan of a colour display.
    EXPECT_EQ(attr_at(1, 18), 0x07);
}

TEST_F(MessageBox, BatchRunWritesOneEscapedLineOnStandardError)
{
    struct Case {
        const char* lines[4];
        const char* expected;
    };
    // Empty lines are skipped and the rest joined by one blank, so "", "a", "", "b" gives "a b".
    // Control bytes come out as \xhh, including 0x9b alone or as the UTF-8 pair c2 9b, while the
    // two bytes of an accented letter pass unchanged. The literals are split after \x9b because a
    // following digit would be read as part of the hex escape.
    const Case cases[] = {
        {{"Error opening", "doc.txt", "", ""}, "tavrel: Error opening doc.txt\n"},
        {{"", "a", "", "b"}, "tavrel: a b\n"},
        {{"Error opening", "evil\x1b[2J\tname", "", ""},
         "tavrel: Error opening evil\\x1b[2J\\x09name\n"},
        {{"Error opening",
          "csi\x9b"
          "1m and \xc2\x9b"
          "2m caf\xc3\xa9",
          "", ""},
         "tavrel: Error opening csi\\x9b1m and \\xc2\\x9b2m caf\xc3\xa9\n"},
    };
    // No keys are queued in this test, so message_box has to return without waiting for one.
    run_output = &OUTPUT_REPORT;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Capture starts and ends inside each pass, so one case's output cannot run into the next.
        testing::internal::CaptureStderr();
        message_box("Noted", c.lines[0], c.lines[1], c.lines[2], c.lines[3]);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    }
    EXPECT_EQ(row_trimmed(18), "") << "nothing drawn";
}

using ShowWait = ScreenFixture;

TEST_F(ShowWait, WritesWaitInLightGreenAndClearWaitBlanksToTheEnd)
{
    select_window(WIN_TITLE);
    set_colors(15, 1);
    // The title window is a single row, so with scrolling on, filling all 80 columns could push
    // the rule out of it.
    console_set_scrolling(false);
    console_write(std::string(80, '='));
    console_set_scrolling(true);
    select_window(WIN_TEXT);
    set_colors(3, 2);
    show_wait();
    // Index 74 is column 75. The equals signs on both sides show that exactly columns 76 to 79
    // were overwritten.
    EXPECT_EQ(row_text(1).substr(74, 6), "=Wait=");
    EXPECT_EQ(attr_at(76, 1), 0x0A);
    EXPECT_EQ(attr_at(80, 1), 0x1F);
    // The zero-based cell [0][75] is row 1, column 76, read from what the backend has already
    // displayed.
    EXPECT_EQ(memory_backend_shown().cells[0][75].ch, 'W') << "shown at once";
    EXPECT_EQ(current_window(), WIN_TEXT);
    EXPECT_EQ(console_attribute(), 0x23);

    clear_wait();
    // clear_wait blanks columns 76 to 80, one more than show_wait writes, so the last equals sign
    // goes as well.
    EXPECT_EQ(row_text(1).substr(74, 6), "=     ");
    for (int column = 76; column <= 80; ++column)
        EXPECT_EQ(bg_at(column, 1), 0);
    EXPECT_EQ(attr_at(75, 1), 0x1F);
    EXPECT_EQ(current_window(), WIN_TEXT);
    EXPECT_EQ(get_colors().fg, 3);
}
