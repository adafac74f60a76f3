// The program in a terminal (tmux) under signals, suspension, resizing, hostile
// names and a file size limit: the terminal always comes back sane, the exit
// status says which signal ended it, and the phrase file is never left half written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_support.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

// A print command that never reads and tells its pid.
constexpr const char* SLEEPING_PRINTER = "|echo $$ > cmd.pid; exec sleep 300";

// Whether the process is alive (a zombie counts as ended).
bool running(int pid)
{
    std::string stat = file_bytes("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

// How many bytes wait unread in the pipe that is the process's standard input, or -1.
int unread_input(int pid)
{
    std::string path = "/proc/" + std::to_string(pid) + "/fd/0";
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int n = -1;
    if (ioctl(fd, FIONREAD, &n) != 0)
        n = -1;
    close(fd);
    return n;
}

const std::string SHIPPED_PHRASES = std::string(TAVREL_BUILD_DIR) + "/tavrel.tvp";

class Terminal : public ::testing::Test {
protected:
    // The screen once it shows the expected one, or after five seconds: a repaint may
    // arrive in pieces on a loaded machine.
    std::string screen_once_settled(const std::string& expected)
    {
        std::string now = session->screen();
        for (int i = 0; i < 50 && now != expected; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            now = session->screen();
        }
        return now;
    }

    void SetUp() override
    {
        home = dir.make_dir("home");
        phrases = file_bytes(SHIPPED_PHRASES);
        ASSERT_FALSE(phrases.empty()) << "the shipped phrase file is missing";
        ASSERT_TRUE(dir.write("phrases.tvp", phrases));
        ASSERT_TRUE(dir.write("home/.config/tavrel/tavrel.inf",
                              "PATTERN_FILE=" + dir.file("phrases.tvp") + "\n"));
        ASSERT_TRUE(dir.write("doc.txt", "The the end of it.\n"));
    }

    void start(const std::string& args, const std::string& before = "")
    {
        session.reset();
        std::remove(dir.file("status").c_str());
        session = std::make_unique<TmuxSession>(
            before + program_command(TAVREL_BINARY, args, dir.file("status")), dir.path(), home);
        ASSERT_TRUE(session->started());
    }

    // A tmux format for the pane, such as "#{alternate_on}".
    std::string pane_format(const std::string& format)
    {
        RunResult r = run_program(
            {"tmux", "-S", session->socket(), "-f", "/dev/null", "display-message", "-p", format});
        std::string value = r.out;
        while (!value.empty() && value.back() == '\n')
            value.pop_back();
        return value;
    }

    ::testing::AssertionResult ended() { return session->wait_for("tavrel-ended", 10000); }

    int exit_status()
    {
        std::string text = dir.read("status");
        return text.rfind("st=", 0) == 0 ? std::atoi(text.c_str() + 3) : -1;
    }

    // The line discipline, the cursor and the normal screen are back.
    ::testing::AssertionResult terminal_given_back(const std::string& status_file = "status")
    {
        std::istringstream words(dir.read(status_file));
        bool icanon = false;
        bool echo = false;
        for (std::string w; words >> w;) {
            icanon = icanon || w == "icanon";
            echo = echo || w == "echo";
        }
        if (!icanon || !echo)
            return ::testing::AssertionFailure() << "stty afterwards:\n" << dir.read(status_file);
        if (pane_format("#{alternate_on}") != "0")
            return ::testing::AssertionFailure() << "the alternate screen is still on";
        if (pane_format("#{cursor_flag}") != "1")
            return ::testing::AssertionFailure() << "the cursor is still hidden";
        return ::testing::AssertionSuccess();
    }

    int program_pid()
    {
        for (int tries = 0; tries < 100; ++tries) {
            if (int pid = session->find_process("tavrel"))
                return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    // The configuration with this PRINTER and a document whose one problem prints
    // a block of about 2 KB (forty long words of context).
    void set_up_printing(const std::string& printer)
    {
        ASSERT_TRUE(
            dir.write("home/.config/tavrel/tavrel.inf",
                      "PATTERN_FILE=" + dir.file("phrases.tvp") + "\nPRINTER=" + printer + "\n"));
        std::string text = "The the";
        for (int i = 0; i < 45; ++i) {
            text += ' ';
            for (int j = 0; j < 30; ++j)
                text += static_cast<char>('a' + (i + j) % 26);
        }
        ASSERT_TRUE(dir.write("doc.txt", text + ".\n"));
        std::remove(dir.file("cmd.pid").c_str());
    }

    // The pid the print command wrote, once it has (0 if it never does).
    int print_command_pid()
    {
        for (int tries = 0; tries < 250; ++tries) {
            std::string text = dir.read("cmd.pid");
            if (!text.empty() && text.back() == '\n')
                return std::atoi(text.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    // Wait until the pipe into the print command holds at least this many bytes.
    ::testing::AssertionResult print_pipe_holds(int pid, int bytes)
    {
        int held = unread_input(pid);
        for (int tries = 0; tries < 500 && held < bytes; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            held = unread_input(pid);
        }
        if (held >= bytes)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the print pipe holds " << held << " bytes";
    }

    // The print command has gone (it is killed here if not, so no test leaves it).
    ::testing::AssertionResult print_command_gone(int pid)
    {
        for (int tries = 0; tries < 150 && running(pid); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!running(pid))
            return ::testing::AssertionSuccess();
        kill(pid, SIGKILL);
        return ::testing::AssertionFailure() << "the print command " << pid << " still runs";
    }

    TempDir dir;
    std::string home;
    std::string phrases;
    std::unique_ptr<TmuxSession> session;
};

TEST_F(Terminal, SignalsOnEveryScreenGiveTheTerminalBackWithTheirStatus)
{
    struct Screen {
        const char* name;
        const char* args;
        std::vector<std::string> keys;
        const char* shown;
        std::string typed;
    } screens[] = {
        {"main menu", "", {}, "Esc Exit", ""},
        {"problem dialog", "-r 0 doc.txt", {}, "F1 Continue", ""},
        {"pattern editor, typing", "", {"F3"}, "F5 Save", "overly"},
    };
    for (const Screen& s : screens) {
        for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
            SCOPED_TRACE(std::string(s.name) + ", signal " + std::to_string(signal));
            start(s.args);
            ASSERT_TRUE(session->wait_for("Halvane (Tavrel)"));
            for (const std::string& key : s.keys)
                session->send_keys({key});
            ASSERT_TRUE(session->wait_for(s.shown));
            if (!s.typed.empty())
                session->send_text(s.typed);
            int pid = program_pid();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(kill(pid, signal), 0);
            ASSERT_TRUE(ended());
            EXPECT_EQ(exit_status(), 128 + signal);
            EXPECT_TRUE(terminal_given_back());
            EXPECT_EQ(dir.read("phrases.tvp"), phrases) << "the phrase file changed";
        }
    }
}

// A signal that comes while the pattern editor saves ends the program only after
// the save, or before it began: the phrase file is whole either way.
TEST_F(Terminal, SignalDuringASaveLeavesAWholePhraseFile)
{
    // One undisturbed save gives the bytes a finished save writes.
    start("");
    ASSERT_TRUE(session->wait_for("Esc Exit"));
    session->send_keys({"F3"});
    ASSERT_TRUE(session->wait_for("F5 Save"));
    session->send_keys({"F5"});
    // The program writes its own layout of the table, so a finished save shows.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (dir.read("phrases.tvp") == phrases && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string saved = dir.read("phrases.tvp");
    ASSERT_NE(saved, phrases) << "F5 did not save: " << session->screen();
    ASSERT_EQ(session->screen().find("Error"), std::string::npos) << session->screen();
    session->send_keys({"Escape", "Escape"});
    ASSERT_TRUE(ended());

    for (int delay_ms : {0, 1, 2, 5, 10}) {
        SCOPED_TRACE("signal " + std::to_string(delay_ms) + " ms after F5");
        ASSERT_TRUE(dir.write("phrases.tvp", phrases));
        start("");
        ASSERT_TRUE(session->wait_for("Esc Exit"));
        session->send_keys({"F3"});
        ASSERT_TRUE(session->wait_for("F5 Save"));
        int pid = program_pid();
        ASSERT_GT(pid, 0);
        session->send_keys({"F5"});
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        kill(pid, SIGTERM);
        ASSERT_TRUE(ended());
        EXPECT_EQ(exit_status(), 128 + SIGTERM);
        std::string now = dir.read("phrases.tvp");
        EXPECT_TRUE(now == phrases || now == saved)
            << "half-written phrase file, " << now.size() << " bytes";
        EXPECT_TRUE(terminal_given_back());
    }
}

TEST_F(Terminal, ResizeWhileADialogIsUpShowsTheNoticeThenTheWholeScreen)
{
    start("-r 0 doc.txt");
    ASSERT_TRUE(session->wait_for("F1 Continue"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string before = session->screen();
    session->resize(60, 20);
    EXPECT_TRUE(session->wait_for("needs a terminal of at least 80 x 25"));
    session->send_keys({"F1"});  // dropped while the terminal is too small
    session->resize(80, 25);
    EXPECT_TRUE(session->wait_for("needs a terminal", 5000, false));
    EXPECT_TRUE(session->wait_for("F1 Continue"));
    EXPECT_EQ(screen_once_settled(before), before);
    session->send_keys({"Escape"});
    EXPECT_TRUE(session->wait_for("Finished Checking"));
    session->send_keys({"Escape"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 0);
}

// Ctrl-Z in an interactive shell: the shell is sane while the program is stopped,
// and fg brings back the very same screen.
TEST_F(Terminal, SuspendAndResumeRepaintTheScreen)
{
    session = std::make_unique<TmuxSession>("exec bash --norc --noprofile -i", dir.path(), home);
    ASSERT_TRUE(session->started());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The program alone on its command line, so that nothing runs on when it stops.
    session->send_text("PS1='$ '; " + shell_quote(TAVREL_BINARY));
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for("Esc Exit"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string before = session->screen();
    session->send_keys({"C-z"});
    ASSERT_TRUE(session->wait_for("Stopped"));
    // The quotes keep the typed line itself from matching what is waited for.
    session->send_text("stty -a > stopped; echo stty-''done");
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for("stty-done"));
    EXPECT_TRUE(terminal_given_back("stopped"));
    session->send_text("fg");
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for("Esc Exit"));
    EXPECT_EQ(screen_once_settled(before), before);
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("Esc Exit", 5000, false));
    session->send_text("echo st=$? > status; echo tavrel-''ended");
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for("tavrel-ended"));
    EXPECT_EQ(exit_status(), 0);
}

// A document whose name holds a title-setting sequence, a clear-screen sequence and
// bell: on screen they are glyphs, and the pane title never changes.
TEST_F(Terminal, EscapeSequencesInNamesAreShownAsGlyphs)
{
    std::string name = "\x1b]0;PWNED\x07\x1b[2Jx.txt";
    ASSERT_TRUE(dir.write(name, "The the end.\n"));
    start("-r 0 " + shell_quote(name));
    ASSERT_TRUE(session->wait_for("F1 Continue"));
    std::string title = pane_format("#{pane_title}");
    EXPECT_EQ(title.find("PWNED"), std::string::npos) << title;
    std::string screen = session->screen();
    EXPECT_NE(screen.find("Halvane (Tavrel)"), std::string::npos) << "the screen was cleared";
    // ESC is shown as its code page 437 glyph, the arrow U+2190.
    EXPECT_NE(screen.find("\u2190]0;PWNED"), std::string::npos) << screen;
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("Finished Checking"));
    session->send_keys({"Escape"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(pane_format("#{pane_title}").find("PWNED"), std::string::npos);
}

// A terminal type that names no terminal and holds ESC, the byte 0x9B and U+009B
// in UTF-8: the message about it shows their bytes as \xhh.
TEST_F(Terminal, ControlCharactersOfTheTerminalTypeAreEscapedInItsMessage)
{
    std::string type = "no\x1b[31m\x9b"
                       "32m\xc2\x9b"
                       "33m\xc3\xa9";
    start("2>" + shell_quote(dir.file("err")), "TERM=" + shell_quote(type) + " ");
    ASSERT_TRUE(ended());
    EXPECT_EQ(dir.read("err"), "tavrel: the terminal type \"no\\x1b[31m\\x9b32m\\xc2\\x9b33m"
                               "\xc3\xa9\" is not known (check TERM)\n");
    EXPECT_NE(exit_status(), 0);
}

// Past the file size limit the save fails with its messages; the program keeps
// running and the phrase file is untouched.
TEST_F(Terminal, SaveBeyondTheFileSizeLimitFailsAndTheProgramGoesOn)
{
    ASSERT_GT(phrases.size(), 8192u);
    start("", "ulimit -f 16; ");  // 16 blocks of 512 bytes
    ASSERT_TRUE(session->wait_for("Esc Exit"));
    session->send_keys({"F3"});
    ASSERT_TRUE(session->wait_for("F5 Save"));
    session->send_keys({"F5"});
    EXPECT_TRUE(session->wait_for("Error writing to temporary file"));
    session->send_keys({"Escape"});
    EXPECT_TRUE(session->wait_for("Error saving phrase file"));
    session->send_keys({"Escape"});
    EXPECT_TRUE(session->wait_for("F5 Save"));
    EXPECT_GT(program_pid(), 0);
    EXPECT_EQ(dir.read("phrases.tvp"), phrases);
    EXPECT_FALSE(path_exists(dir.file("tavrel.$$$")));
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("Esc Exit"));
    session->send_keys({"Escape"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(exit_status(), 0);
}

// A print command that takes no bytes for ten seconds (its pipe full), or that
// has not ended ten seconds after Done closed its input, is given up with the print
// alert, "Wait" shown meanwhile; its process is ended and the program goes on.
TEST_F(Terminal, StalledPrintCommandIsGivenUpWithThePrintAlert)
{
    struct Case {
        const char* what;
        int prints;  // F3 presses at the problem dialog
    } cases[] = {{"a command that sleeps", 1}, {"a command that never reads, its pipe full", 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_up_printing(SLEEPING_PRINTER);
        start("-r 0 doc.txt");
        ASSERT_TRUE(session->wait_for("F1 Continue"));
        for (int i = 0; i < c.prints; ++i)
            session->send_keys({"F3"});
        int command = print_command_pid();
        ASSERT_GT(command, 0);
        if (c.prints == 1) {
            ASSERT_TRUE(print_pipe_holds(command, 1));
            session->send_keys({"Escape"});
            ASSERT_TRUE(session->wait_for("Finished Checking"));
            session->send_keys({"Escape"});
            // The summary gives way to "Wait" while the command is waited for.
            EXPECT_TRUE(session->wait_for("Finished Checking", 5000, false));
            EXPECT_EQ(session->row(1).substr(75), "Wait") << session->screen();
        }
        EXPECT_TRUE(session->wait_for("Error printing problem report.", 20000));
        EXPECT_TRUE(print_command_gone(command));
        session->send_keys({"Escape"});
        if (c.prints > 1) {
            ASSERT_TRUE(session->wait_for("F1 Continue"));
            session->send_keys({"Escape"});
            ASSERT_TRUE(session->wait_for("Finished Checking"));
            session->send_keys({"Escape"});
        }
        ASSERT_TRUE(ended());
        EXPECT_EQ(exit_status(), 0);
    }
}

// A signal ends the program wherever a print job holds it: in the wait for the
// command at Done, in a write into a full pipe, or at the problem dialog with the
// command running. The terminal comes back, the status is 128 + N, and the print
// command is ended too.
TEST_F(Terminal, SignalsEndThePrintWaitsAndThePrintCommand)
{
    struct Place {
        const char* what;
        int prints;      // F3 presses at the problem dialog
        int pipe_holds;  // bytes in the pipe before the signal
        bool done;       // Quit and Done before the signal
        int signal;
    } places[] = {{"waiting at Done", 1, 1, true, SIGTERM},
                  {"writing into a full pipe", 50, 60000, false, SIGINT},
                  {"at the problem dialog", 1, 1, false, SIGHUP}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        set_up_printing(SLEEPING_PRINTER);
        start("-r 0 doc.txt");
        ASSERT_TRUE(session->wait_for("F1 Continue"));
        int pid = program_pid();
        ASSERT_GT(pid, 0);
        for (int i = 0; i < p.prints; ++i)
            session->send_keys({"F3"});
        int command = print_command_pid();
        ASSERT_GT(command, 0);
        ASSERT_TRUE(print_pipe_holds(command, p.pipe_holds));
        if (p.done) {
            session->send_keys({"Escape"});
            ASSERT_TRUE(session->wait_for("Finished Checking"));
            session->send_keys({"Escape"});
            EXPECT_TRUE(session->wait_for("Finished Checking", 5000, false));
        }
        ASSERT_EQ(kill(pid, p.signal), 0);
        ASSERT_TRUE(ended());
        EXPECT_EQ(exit_status(), 128 + p.signal);
        EXPECT_TRUE(terminal_given_back());
        EXPECT_TRUE(print_command_gone(command));
    }
}

// PRINTER="|exit 3" in the user's configuration: Print gives the alert (when the
// write fails, or when the job ends at the summary), the command's own output never
// reaches the screen, no zombie stays, and the program goes on.
TEST_F(Terminal, FailingPrintCommandGivesTheAlertAndTheProgramGoesOn)
{
    for (const char* command : {"|exit 3", "|echo junk-from-printer >&2; exit 3"}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(
            dir.write("home/.config/tavrel/tavrel.inf",
                      "PATTERN_FILE=" + dir.file("phrases.tvp") + "\nPRINTER=" + command + "\n"));
        start("-r 0 doc.txt");
        ASSERT_TRUE(session->wait_for("F1 Continue"));
        session->send_keys({"F3"});
        bool alerted = session->wait_for("Error printing problem report.", 1000);
        if (alerted)
            session->send_keys({"Escape"});
        session->send_keys({"Escape"});
        ASSERT_TRUE(session->wait_for("Finished Checking"));
        session->send_keys({"Escape"});
        if (!alerted) {
            EXPECT_TRUE(session->wait_for("Error printing problem report."));
            int pid = program_pid();
            ASSERT_GT(pid, 0);
            std::string children = file_bytes("/proc/" + std::to_string(pid) + "/task/" +
                                              std::to_string(pid) + "/children");
            EXPECT_EQ(children, "") << "the print command was not waited for";
            session->send_keys({"Escape"});
        }
        EXPECT_EQ(session->screen().find("junk-from-printer"), std::string::npos);
        ASSERT_TRUE(ended());
        EXPECT_EQ(exit_status(), 0);
        EXPECT_EQ(session->screen().find("junk-from-printer"), std::string::npos);
    }
}

// The report removed while the check goes on: the summary's Save makes it again
// beside the document, header first, and the program ends as usual.
TEST_F(Terminal, ReportRemovedDuringACheckIsMadeAgainByTheSummarysSave)
{
    start("-r 0 doc.txt");
    ASSERT_TRUE(session->wait_for("F1 Continue"));
    session->send_keys({"F2"});
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("Finished Checking"));
    // Keys are taken in order, so the dialog's Save is done by now.
    ASSERT_EQ(count_of(dir.read("doc.T01"), "Doubled word"), 1);
    ASSERT_EQ(std::remove(dir.file("doc.T01").c_str()), 0);
    session->send_keys({"F2"});
    session->send_keys({"Escape"});
    ASSERT_TRUE(ended()) << session->screen();
    EXPECT_EQ(exit_status(), 0);
    std::string report = dir.read("doc.T01");
    EXPECT_EQ(report.rfind("Halvane (Tavrel) 1.00\n", 0), 0u) << report;
    EXPECT_EQ(count_of(report, "Finished Checking doc.txt."), 1) << report;
    EXPECT_EQ(count_of(report, "Doubled word"), 0) << report;
}

}  // namespace
