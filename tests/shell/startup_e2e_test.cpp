// The built program in a private tmux server at 80 x 25: the start-up screen,
// the main menu, leaving by Esc and by signals with the terminal given back, a
// document that cannot be opened, "Wait" while a check runs, and the refusals
// and texts that need no screen.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

constexpr const char* RULE =
    "────────────────────────────────────────────────────────────────────────────────";

class ProgramScreen : public ::testing::Test {
protected:
    void SetUp() override { home = dir.make_dir("home"); }

    // Start build/tavrel (or another copy of the program) with args in the
    // temporary directory.
    void start(const std::string& args, const TmuxOptions& options = {},
               const std::string& program = TAVREL_BINARY)
    {
        session = std::make_unique<TmuxSession>(program_command(program, args, dir.file("status")),
                                                dir.path(), home, options);
        ASSERT_TRUE(session->started());
    }

    // Use an empty phrase list of our own instead of the one beside the program.
    void use_empty_phrase_file()
    {
        ASSERT_TRUE(dir.write("phrases.tvp", ""));
        ASSERT_TRUE(dir.write("home/.config/tavrel/tavrel.inf",
                              "PATTERN_FILE=" + dir.file("phrases.tvp") + "\n"));
    }

    // Wait for the program to end; then the status file holds st=N and stty -a.
    ::testing::AssertionResult ended() { return session->wait_for("tavrel-ended", 5000); }

    int exit_status()
    {
        std::string text = dir.read("status");
        if (text.rfind("st=", 0) != 0)
            return -1;
        return std::atoi(text.c_str() + 3);
    }

    // stty -a after the program: the shell's line discipline is back.
    ::testing::AssertionResult terminal_given_back()
    {
        std::istringstream words(dir.read("status"));
        bool icanon = false;
        bool echo = false;
        for (std::string w; words >> w;) {
            icanon = icanon || w == "icanon";
            echo = echo || w == "echo";
        }
        if (icanon && echo)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "stty after the program:\n" << dir.read("status");
    }

    TempDir dir;
    std::string home;
    std::unique_ptr<TmuxSession> session;
};

}  // namespace

TEST_F(ProgramScreen, StartUpShowsTitleRulesAndMainMenu)
{
    start("");
    ASSERT_TRUE(session->wait_for("Esc Exit"));
    EXPECT_EQ(session->row(1).substr(0, 21), "Halvane (Tavrel) 1.00");
    for (int row : {2, 17, 22, 24}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(session->row(row), RULE);
    }
    EXPECT_EQ(session->row(25), "F1 Check Doc  F2 Options  F3 Patterns  Esc Exit");
    EXPECT_EQ(session->row(1).find("Wait"), std::string::npos) << session->row(1);
    CellStyle title = session->style_at(1, 1);
    EXPECT_EQ(title.fg, 10) << "light green";
    EXPECT_EQ(title.bg, 0) << "black";
}

TEST_F(ProgramScreen, EscEndsTheProgramWithTheTerminalGivenBack)
{
    start("");
    ASSERT_TRUE(session->wait_for("Esc Exit"));
    session->send_keys({"Escape"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 0);
    EXPECT_TRUE(terminal_given_back());
}

TEST_F(ProgramScreen, SignalsWhileTheMenuIsUpGiveTheTerminalBack)
{
    struct Case {
        int signal;
        int status;
    } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        start("");
        ASSERT_TRUE(session->wait_for("Esc Exit"));
        int pid = session->find_process("tavrel");
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, c.signal), 0);
        ASSERT_TRUE(ended());
        EXPECT_EQ(exit_status(), c.status);
        EXPECT_TRUE(terminal_given_back());
        session.reset();
    }
}

// A write to a closed pipe or past the file size limit must fail as a write,
// not end the program with the terminal left raw.
TEST_F(ProgramScreen, PipeAndFileSizeSignalsAreIgnoredWhileTheScreenIsUp)
{
    start("");
    ASSERT_TRUE(session->wait_for("Esc Exit"));
    int pid = session->find_process("tavrel");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGPIPE), 0);
    ASSERT_EQ(kill(pid, SIGXFSZ), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(session->find_process("tavrel"), pid);
    EXPECT_EQ(session->row(25), "F1 Check Doc  F2 Options  F3 Patterns  Esc Exit");
    session->send_keys({"Escape"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 0);
}

TEST_F(ProgramScreen, ADocumentThatCannotBeOpenedIsShownAndTheMenuNeverComes)
{
    start("no-such-document.txt");
    ASSERT_TRUE(session->wait_for("Error opening"));
    EXPECT_NE(session->screen().find("no-such-document.txt"), std::string::npos);
    session->send_keys({"Escape"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 0);
    EXPECT_TRUE(terminal_given_back());
}

// A document long enough that the check takes a while: "Wait" must stand at
// the right end of the title line while it runs, and be gone once the summary
// waits for a key.
TEST_F(ProgramScreen, WaitStandsOnTheTitleWhileADocumentIsChecked)
{
    use_empty_phrase_file();
    std::string text;
    while (text.size() < 4u << 20)
        text += "The cat sat on the mat near the door. ";
    ASSERT_TRUE(dir.write("long.txt", text));
    start("-r 9 long.txt");
    bool wait_seen = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<std::string> rows = session->capture();
        if (!rows.empty() && rows[0].find("Wait") != std::string::npos)
            wait_seen = true;
        bool finished = false;
        for (const std::string& r : rows)
            finished = finished || r.find("Finished Checking") != std::string::npos;
        if (finished)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(wait_seen) << "\"Wait\" never stood on the title line during the check";
    ASSERT_TRUE(session->wait_for("Finished Checking", 60000));
    EXPECT_TRUE(session->wait_for("Wait", 5000, false));
    session->send_keys({"Escape"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 0);
}

TEST_F(ProgramScreen, OutputThatIsNotATerminalGivesOneLineAndStatusTwo)
{
    start("> out.txt 2> err.txt");
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 2);
    EXPECT_EQ(dir.read("out.txt"), "");
    std::string err = dir.read("err.txt");
    EXPECT_NE(err.find("terminal"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_TRUE(terminal_given_back());
}

TEST_F(ProgramScreen, HelpAndVersionPrintWithoutStartingTheScreen)
{
    start("--version");
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 0);
    EXPECT_EQ(session->row(1), "tavrel 1.00");
    session.reset();
    start("--help");
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 0);
    EXPECT_NE(session->screen().find("Exit status"), std::string::npos) << session->screen();
}

// On the screen a wrong option is told before the terminal is taken and the run
// goes on; the project file's faults are not told at all.
TEST_F(ProgramScreen, AMistakeIsToldAndTheRunGoesOnWhileConfigurationFaultsAreNot)
{
    use_empty_phrase_file();
    ASSERT_TRUE(dir.write(".tavrel.inf", "reporting_level=1\nno equals sign\nREPORTING_LEVEL=0\n"));
    ASSERT_TRUE(dir.write("doc.txt", "The the cat sat on the mat.\n"));
    start("-x doc.txt 2> err.txt");
    ASSERT_TRUE(session->wait_for("Doubled word"));
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("Finished Checking doc.txt"));
    session->send_keys({"Escape"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 0);
    EXPECT_EQ(dir.read("err.txt"), "tavrel: unknown option '-x'\n");
}

TEST_F(ProgramScreen, StandardInputIsRefusedAsADocumentOnTheScreen)
{
    start("-");
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 2);
    EXPECT_NE(session->screen().find("keys come from the terminal"), std::string::npos)
        << session->screen();
    EXPECT_TRUE(terminal_given_back());
}

// The screen is a module of its own: a copy of the program without it checks in
// batch runs as ever, and on the screen says what is missing, exit status 2.
TEST_F(ProgramScreen, WithoutItsScreenModuleBatchRunsWorkAndTheScreenIsRefused)
{
    use_empty_phrase_file();
    std::string program = dir.make_dir("alone") + "/tavrel";
    std::filesystem::copy_file(TAVREL_BINARY, program);
    ASSERT_TRUE(dir.write("doc.txt", "The the cat sat on the mat.\n"));
    start("-l doc.txt > out.txt", {}, program);
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 1);
    EXPECT_NE(dir.read("out.txt").find("doc.txt:1:1: "), std::string::npos) << dir.read("out.txt");
    session.reset();

    start("doc.txt 2> err.txt", {}, program);
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 2);
    std::string err = dir.read("err.txt");
    EXPECT_EQ(err.rfind("tavrel: cannot load the screen: ", 0), 0u) << err;
    EXPECT_NE(err.find("screen/tavrel-screen.so"), std::string::npos) << err;
    EXPECT_TRUE(terminal_given_back());
}

TEST_F(ProgramScreen, WithoutMd4cMarkdownIsReadAsPlainTextAfterOneLine)
{
    use_empty_phrase_file();
    // The dynamic linker looks in LD_LIBRARY_PATH first: a library there that
    // cannot be loaded stands for md4c gone from the system.
    std::string libraries = dir.make_dir("libraries");
    ASSERT_TRUE(dir.write("libraries/libmd4c.so.0", "not a library\n"));
    ASSERT_TRUE(dir.write("doc.md", "# Title\n\nThe the cat sat.\n\nAnd and so on.\n"));
    ASSERT_TRUE(dir.write("doc.txt", "The the cat sat.\n"));
    TmuxOptions options;
    options.environment = {{"LD_LIBRARY_PATH", libraries}};
    start("-l doc.txt doc.md doc.md > out.txt 2> err.txt", options);
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 1);
    std::string err = dir.read("err.txt");
    EXPECT_EQ(err.rfind("tavrel: cannot load md4c (", 0), 0u) << err;
    EXPECT_NE(err.find("): Markdown is read as plain text\n"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line for the run:\n" << err;
    // Both problems are found, at the file's own places, the "#" read as text.
    std::string out = dir.read("out.txt");
    EXPECT_NE(out.find("doc.txt:1:1: "), std::string::npos) << out;
    EXPECT_NE(out.find("doc.md:3:1: "), std::string::npos) << out;
    EXPECT_NE(out.find("doc.md:5:1: "), std::string::npos) << out;
}
