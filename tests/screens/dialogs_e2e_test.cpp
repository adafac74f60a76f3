// The dialogs in the built program, as a person would use them in a private tmux
// server at 80 x 25: pick a document with the file dialog, set the reporting level,
// search and add a phrase and save it, and names that are long, hold spaces, are in
// UTF-8 or hold control characters.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "support/scrambled.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

constexpr const char* DOCUMENT = "In order to win we could of gone home.\n";
constexpr const char* CAFE = "caf\xc3\xa9.txt";
constexpr const char* LONG_NAME = "a file name that is quite long.txt";
// Would set the terminal's title to X1 if it ever reached the terminal raw.
constexpr const char* CONTROL_NAME = "\x1b]2;X1\x07.txt";

// Output of a command line, or "" when it cannot be run.
std::string output_of(const std::string& command)
{
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

class DialogsProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = dir.make_dir("home");
        // A short folder name keeps the problem dialog's "encountered in" line on one row.
        work = dir.make_dir("w");
        ASSERT_TRUE(dir.write("w/Sub 1/a.txt", DOCUMENT));
        ASSERT_TRUE(dir.write(std::string("w/") + CAFE, DOCUMENT));
        ASSERT_TRUE(dir.write(std::string("w/") + LONG_NAME, DOCUMENT));
        ASSERT_TRUE(dir.write(std::string("w/") + CONTROL_NAME, DOCUMENT));
        ASSERT_TRUE(dir.write(".hidden.txt", DOCUMENT));
        ASSERT_TRUE(use_shipped_phrases(dir.path(), dir.file("home")));
        session = std::make_unique<TmuxSession>(
            program_command(TAVREL_BINARY, "", dir.file("status")), work, home);
        ASSERT_TRUE(session->started());
        ASSERT_TRUE(session->wait_for("Esc Exit"));
    }

    // Send one key and wait until the screen shows something else (a moved highlight
    // changes only colours, so compare with them).
    void press(const std::string& key)
    {
        std::string before = session->capture_escapes();
        session->send_keys({key});
        for (int i = 0; i < 100 && session->capture_escapes() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // "Wait" leaves the title row once the program reads keys again.
        for (int i = 0; i < 100 && session->row(1).find("Wait") != std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // Continue past every problem to the summary; returns the problem rows seen.
    std::string answer_problems()
    {
        std::string seen;
        for (int i = 0; i < 40; ++i) {
            std::string bar = session->row(25);
            if (bar.find("Esc Done") != std::string::npos)
                break;
            if (bar.find("F1 Continue") != std::string::npos)
                for (int row = 18; row <= 21; ++row)
                    seen += session->row(row) + "\n";
            press("F1");
        }
        return seen;
    }

    void finish_document()
    {
        answer_problems();
        EXPECT_TRUE(session->wait_for("Esc Done"));
        session->send_keys({"Escape"});
        EXPECT_TRUE(session->wait_for("F1 Check Doc"));
    }

    std::string pane_title()
    {
        return output_of("tmux -S " + shell_quote(session->socket()) +
                         " display-message -p '#{pane_title}'");
    }

    TempDir dir;
    std::string home;
    std::string work;
    std::unique_ptr<TmuxSession> session;
};

TEST_F(DialogsProgram, PicksADocumentSetsTheLevelAndAddsAPhrase)
{
    // The file dialog: move with the arrows, enter the folder, open the document.
    session->send_keys({"F1"});
    ASSERT_TRUE(session->wait_for("Path: " + work + "/*.*"));
    EXPECT_TRUE(session->wait_for("F1 Open  F2 Edit Path  Esc Cancel"));
    // ../, the control name (ESC sorts first), Sub folder/, the long name, the UTF-8 one.
    EXPECT_EQ(session->row(4).substr(0, 16), "../             ");
    EXPECT_NE(session->row(4).find("Sub 1/"), std::string::npos);
    press("Right");
    press("Right");
    press("Enter");
    ASSERT_TRUE(session->wait_for("Path: " + work + "/Sub 1/*.*"));
    ASSERT_TRUE(session->wait_for("a.txt"));
    press("Right");
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for("F1 Continue"));
    EXPECT_NE(session->screen().find("Sub 1/a.txt:"), std::string::npos);
    std::string at_five = answer_problems();
    EXPECT_NE(at_five.find("In order to"), std::string::npos) << at_five;
    EXPECT_NE(at_five.find("could of"), std::string::npos) << at_five;
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("F1 Check Doc"));

    // Options: level 8, then only problems of severity 8 or more are shown.
    session->send_keys({"F2"});
    ASSERT_TRUE(session->wait_for("Reporting level: [5]"));
    EXPECT_TRUE(session->wait_for("Target reader's level: [10.0]"));
    session->send_text("8");
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for("F1 Check Doc"));
    session->send_keys({"F1"});
    ASSERT_TRUE(session->wait_for("Path: " + work + "/Sub 1/*.*")) << "reopens where it was";
    press("Right");
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for("F1 Continue"));
    std::string at_eight = answer_problems();
    EXPECT_NE(at_eight.find("could of"), std::string::npos) << at_eight;
    EXPECT_EQ(at_eight.find("In order to"), std::string::npos) << at_eight;
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("F1 Check Doc"));

    // Patterns: search, add a phrase from the found one, save.
    session->send_keys({"F3"});
    ASSERT_TRUE(session->wait_for("Pattern: ["));
    EXPECT_TRUE(session->wait_for("F1 Change  F2 Add  F3 Delete  F4 Search  F5 Save"));
    session->send_keys({"F4"});
    ASSERT_TRUE(session->wait_for("Search pattern:"));
    session->send_text("could of");
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for("Pattern: [could of"));
    session->send_keys({"F6"});
    session->send_text("zebra crossing");
    session->send_keys({"F2"});
    ASSERT_TRUE(session->wait_for("Pattern: [zebra crossing"));
    session->send_keys({"F5"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("F1 Check Doc"));
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("tavrel-ended"));

    std::string unpacked = output_of(std::string(TAVREL_BUILD_DIR) + "/tavrel-phrases unpack " +
                                     shell_quote(dir.file("phrases.tvp")) + " -");
    EXPECT_NE(unpacked.find("zebra crossing"), std::string::npos);
    EXPECT_NE(unpacked.find("could of"), std::string::npos);
}

TEST_F(DialogsProgram, UnusualNamesShowLegiblyAndOpen)
{
    session->send_keys({"F1"});
    ASSERT_TRUE(session->wait_for("Path: " + work + "/*.*"));
    EXPECT_TRUE(session->wait_for("a file \xc2\xbbong.txt"));
    EXPECT_TRUE(session->wait_for("\xe2\x86\x90]2;X1\xe2\x80\xa2.txt"))
        << "ESC and BEL drawn as their glyphs";
    EXPECT_TRUE(session->wait_for(CAFE));
    EXPECT_EQ(session->screen().find(".hidden"), std::string::npos);
    EXPECT_EQ(pane_title().find("X1"), std::string::npos) << "no escape reached the terminal";

    struct Case {
        int rights;
        std::string shown;
    } cases[] = {{3, "quite long.txt:"}, {1, "/w/\xe2\x86\x90]2;X1"}, {4, "/w/caf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        if (session->row(25).find("F1 Open") == std::string::npos) {
            session->send_keys({"F1"});
            ASSERT_TRUE(session->wait_for("F1 Open"));
        }
        for (int i = 0; i < c.rights; ++i)
            press("Right");
        session->send_keys({"Enter"});
        ASSERT_TRUE(session->wait_for("F1 Continue"));
        // The problem dialog names the document that was opened.
        EXPECT_NE(session->screen().find(c.shown), std::string::npos) << session->screen();
        finish_document();
    }
    EXPECT_EQ(pane_title().find("X1"), std::string::npos);
    session->send_keys({"Escape"});
    EXPECT_TRUE(session->wait_for("tavrel-ended"));
}

TEST_F(DialogsProgram, EditedPathThatDoesNotExistKeepsTheList)
{
    session->send_keys({"F1"});
    ASSERT_TRUE(session->wait_for("Path: " + work + "/*.*"));
    session->send_keys({"F2"});
    ASSERT_TRUE(session->wait_for("Edit Path: " + work));
    session->send_text("/nowhere");
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for("Is not a valid path"));
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("Is not a valid path", 5000, false));
    EXPECT_TRUE(session->wait_for("Path: " + work + "/*.*"));
    press("Right");
    press("Right");
    press("Enter");
    EXPECT_TRUE(session->wait_for("a.txt"));
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("F1 Check Doc"));
    session->send_keys({"Escape"});
    EXPECT_TRUE(session->wait_for("tavrel-ended"));
}

TEST_F(DialogsProgram, RemovedFolderReopensAtItsParent)
{
    session->send_keys({"F1"});
    ASSERT_TRUE(session->wait_for("Path: " + work + "/*.*"));
    press("Right");
    press("Right");
    press("Enter");
    ASSERT_TRUE(session->wait_for("Path: " + work + "/Sub 1/*.*"));
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("F1 Check Doc"));
    remove_tree(work + "/Sub 1");

    session->send_keys({"F1"});
    ASSERT_TRUE(session->wait_for("Path: " + work + "/*.*")) << session->screen();
    EXPECT_EQ(session->screen().find("Is not a valid path"), std::string::npos);
    session->send_keys({"F2"});
    ASSERT_TRUE(session->wait_for("Edit Path: " + work + "/*.*"));
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for("F1 Open  F2 Edit Path  Esc Cancel"));
    press("Right");
    press("Right");
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for("F1 Continue")) << "a document of the parent opens";
    finish_document();
    session->send_keys({"Escape"});
    EXPECT_TRUE(session->wait_for("tavrel-ended"));
}

// Names and a phrase of other scripts in the real program: in a UTF-8 locale as their
// own characters (a wide one as one replacement character, the columns kept), in the C
// locale as '?' where the locale has no character, with and without colours.
class ScriptsProgram : public ::testing::TestWithParam<bool> {
protected:
    static constexpr const char* PRIVET = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt";
    static constexpr const char* PRIMER = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80.txt";
    static constexpr const char* NIHONGO = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt";

    void start(const std::string& locale)
    {
        std::string home = dir.make_dir("home");
        std::string work = dir.make_dir("w");
        ASSERT_TRUE(dir.write(std::string("w/") + PRIVET, DOCUMENT));
        ASSERT_TRUE(dir.write(std::string("w/") + PRIMER, DOCUMENT));
        ASSERT_TRUE(dir.write(std::string("w/") + NIHONGO, DOCUMENT));
        ASSERT_TRUE(dir.write("phrases.tvp", scrambled("could of|Na\xc3\xafve caf\xc3\xa9 "
                                                       "\xd0\x9f\xd1\x80\xd0\xb8 \xe6\x97\xa5!|"
                                                       "could have|5\n")));
        ASSERT_TRUE(dir.write("home/.config/tavrel/tavrel.inf",
                              "PATTERN_FILE=" + dir.file("phrases.tvp") + "\n"));
        TmuxOptions options;
        options.no_color = GetParam();
        options.environment = {{"LC_ALL", locale}};
        session = std::make_unique<TmuxSession>(
            program_command(TAVREL_BINARY, "", dir.file("status")), work, home, options);
        ASSERT_TRUE(session->started());
        ASSERT_TRUE(session->wait_for("Esc Exit"));
        session->send_keys({"F1"});
        ASSERT_TRUE(session->wait_for("F1 Open  F2 Edit Path  Esc Cancel"));
    }

    // Open the highlighted document and wait for its first problem.
    void open_to_the_problem()
    {
        session->send_keys({"Enter"});
        ASSERT_TRUE(session->wait_for("F1 Continue"));
    }

    TempDir dir;
    std::unique_ptr<TmuxSession> session;
};

TEST_P(ScriptsProgram, ShowsTheirCharactersInAUtf8Locale)
{
    start("C.UTF-8");
    // ../ then the names in byte order, each in its own 16-column cell.
    ASSERT_TRUE(session->wait_for(std::string("../             ") + PRIVET + "      " + PRIMER +
                                  "      \ufffd\ufffd\ufffd.txt"));
    session->send_keys({"Right"});
    open_to_the_problem();
    EXPECT_TRUE(session->wait_for("Description: Na\u00efve caf\u00e9 \u041f\u0440\u0438 \ufffd!"))
        << session->screen();
    std::string rule;
    for (int i = 0; i < 80; ++i)
        rule += "\u2500";
    EXPECT_EQ(session->row(2), rule) << "the program's own rule keeps its glyph";
}

TEST_P(ScriptsProgram, ShowsQuestionMarksInTheCLocale)
{
    start("C");
    ASSERT_TRUE(session->wait_for("../             ??????.txt      ??????.txt      ???.txt"))
        << session->screen();
    session->send_keys({"Right"});
    open_to_the_problem();
    // The code page's letters lose their accents, as the ASCII stand-ins always did.
    EXPECT_TRUE(session->wait_for("Description: Naive cafe ??? ?!")) << session->screen();
}

// A UTF-8 document checked on the screen: its words in the running text and
// the doubled "naïve" found, as characters in a UTF-8 locale and as the code
// page's stand-ins in the C locale.
TEST_P(ScriptsProgram, TheRunningTextShowsTheWordsOfAUtf8Document)
{
    std::string home = dir.make_dir("home");
    ASSERT_TRUE(dir.write("phrases.tvp", ""));
    ASSERT_TRUE(dir.write("home/.config/tavrel/tavrel.inf",
                          "PATTERN_FILE=" + dir.file("phrases.tvp") + "\n"));
    ASSERT_TRUE(dir.write("note.txt", "The caf\xc3\xa9 was na\xc3\xafve na\xc3\xafve here.\n"));
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        TmuxOptions options;
        options.no_color = GetParam();
        options.environment = {{"LC_ALL", locale}};
        session = std::make_unique<TmuxSession>(
            program_command(TAVREL_BINARY, "note.txt", dir.file("status")), dir.path(), home,
            options);
        ASSERT_TRUE(session->started());
        bool utf8 = std::string(locale) == "C.UTF-8";
        std::string naive = utf8 ? "na\u00efve" : "naive";
        EXPECT_TRUE(session->wait_for("Problem: " + naive + " " + naive)) << session->screen();
        EXPECT_TRUE(session->wait_for("Description: Doubled word")) << session->screen();
        std::string running = std::string("The ") + (utf8 ? "caf\u00e9" : "cafe") + " was " + naive;
        EXPECT_EQ(session->row(3).rfind(running, 0), 0u) << session->screen();
        session->send_keys({"Escape"});  // Quit, then the summary
        ASSERT_TRUE(session->wait_for("Finished Checking"));
        session->send_keys({"Escape"});
        ASSERT_TRUE(session->wait_for("tavrel-ended", 5000));
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, ScriptsProgram, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "NoColor" : "Colour"; });

}  // namespace
