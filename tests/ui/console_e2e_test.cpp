// The console layer of the built program in a private tmux server: Alt+key and
// escape sequences the terminal description does not know are ignored, the file
// dialog's highlight shows in reverse video without colours, and the notice of a
// too-small terminal is wrapped at word boundaries.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

class ConsoleProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = dir.make_dir("home");
        ASSERT_TRUE(use_shipped_phrases(dir.path(), dir.file("home")));
        // The program runs in a folder of its own: the file dialog lists ../ and letter.txt.
        work = dir.make_dir("w");
        ASSERT_TRUE(dir.write("w/letter.txt", "A short letter.\n"));
    }

    void start(const TmuxOptions& options = {})
    {
        session = std::make_unique<TmuxSession>(
            program_command(TAVREL_BINARY, "", dir.file("status")), work, home, options);
        ASSERT_TRUE(session->started());
    }

    // Open the pattern editor and type over the start of the first phrase.
    void type_in_pattern_editor(const std::string& text)
    {
        ASSERT_TRUE(session->wait_for("Esc Exit"));
        session->send_keys({"F3"});
        ASSERT_TRUE(session->wait_for("F5 Save"));
        session->send_text(text);
        ASSERT_TRUE(session->wait_for("Pattern: [" + text));
    }

    // Leave the pattern editor and the program with Esc, as a lone Esc does.
    void leave_by_esc()
    {
        session->send_keys({"Escape"});
        ASSERT_TRUE(session->wait_for("Esc Exit"));
        session->send_keys({"Escape"});
        ASSERT_TRUE(session->wait_for("tavrel-ended"));
        EXPECT_EQ(dir.read("status").substr(0, 5), "st=0\n");
    }

    TempDir dir;
    std::string home;
    std::string work;
    std::unique_ptr<TmuxSession> session;
};

}  // namespace

// Alt+f arrives as Esc and f at once; it must not end the program.
TEST_F(ConsoleProgram, AltWithALetterAtTheMainMenuIsIgnored)
{
    start();
    ASSERT_TRUE(session->wait_for("Esc Exit"));
    session->send_keys({"M-f", "M-x"});
    session->send_keys({"F2"});
    ASSERT_TRUE(session->wait_for("Reporting level: [")) << "the menu must still answer";
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("Esc Exit"));
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("tavrel-ended"));
}

TEST_F(ConsoleProgram, AltXInThePatternEditorKeepsTheTypedTextAndTypesNothing)
{
    start();
    type_in_pattern_editor("zebra");
    session->send_keys({"M-x"});
    session->send_text("s");
    EXPECT_TRUE(session->wait_for("Pattern: [zebras")) << "the editor must still be up";

    // The search prompt's line editor: Alt+x types no x.
    session->send_keys({"F4"});
    ASSERT_TRUE(session->wait_for("Search pattern:"));
    session->send_text("ab");
    session->send_keys({"M-x"});
    session->send_text("c");
    EXPECT_TRUE(session->wait_for("Search pattern: abc"));
    EXPECT_EQ(session->screen().find("abxc"), std::string::npos);
}

// Ctrl+PageDown is in no description, F11 is a key the program has no use for,
// and PageDown is not in vt100's description. Each is swallowed whole: the
// editor stays, and none of its bytes is typed.
TEST_F(ConsoleProgram, SequencesTheDescriptionDoesNotKnowAreSwallowedWhole)
{
    struct Case {
        const char* term;
        const char* key;
    } cases[] = {{"tmux-256color", "C-PageDown"}, {"tmux-256color", "F11"}, {"vt100", "PageDown"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.key);
        TmuxOptions options;
        options.environment = {{"TERM", c.term}};
        start(options);
        type_in_pattern_editor("zebra");
        session->send_keys({c.key});
        session->send_text("s");
        EXPECT_TRUE(session->wait_for("Pattern: [zebras"));
        leave_by_esc();
        session.reset();
    }
}

// Without colours the highlighted entry is drawn in reverse video, and only it.
TEST_F(ConsoleProgram, MonochromeFileDialogShowsItsHighlightInReverse)
{
    struct Case {
        const char* what;
        bool no_color;
        const char* term;
    } cases[] = {{"NO_COLOR", true, "tmux-256color"}, {"no colours", false, "vt100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TmuxOptions options;
        options.no_color = c.no_color;
        options.environment = {{"TERM", c.term}};
        start(options);
        ASSERT_TRUE(session->wait_for("Esc Exit"));
        session->send_keys({"F1"});
        ASSERT_TRUE(session->wait_for("letter.txt"));
        // "../" in the first cell, letter.txt in the second, 16 columns on.
        EXPECT_TRUE(session->style_at(4, 1).reverse) << session->capture_escapes();
        EXPECT_TRUE(session->style_at(4, 3).reverse);
        EXPECT_FALSE(session->style_at(4, 17).reverse);
        EXPECT_FALSE(session->style_at(3, 1).reverse) << "the path row";
        session->send_keys({"Right"});
        for (int i = 0; i < 100 && !session->style_at(4, 17).reverse; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(session->style_at(4, 17).reverse) << "the highlight moves";
        EXPECT_TRUE(session->style_at(4, 26).reverse);
        EXPECT_FALSE(session->style_at(4, 1).reverse);
        session.reset();
    }
}

TEST_F(ConsoleProgram, SizeNoticeIsWrappedAtWordBoundaries)
{
    TmuxOptions options;
    options.width = 20;
    options.height = 5;
    start(options);
    ASSERT_TRUE(session->wait_for("Tavrel needs a"));
    EXPECT_EQ(session->row(1), "Tavrel needs a");
    EXPECT_EQ(session->row(2), "terminal of at least");
    EXPECT_EQ(session->row(3), "80 x 25.");
    session->resize(80, 25);
    EXPECT_TRUE(session->wait_for("Esc Exit"));
    session->send_keys({"Escape"});
    EXPECT_TRUE(session->wait_for("tavrel-ended"));
}
