// A private tmux server running one command line in an 80 x 25 pane, for
// end-to-end tests of the built program: keys in, screen text and colours out.
// The server is killed when the session object goes away, whatever happened.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct TmuxOptions {
    int width = 80;
    int height = 25;
    bool no_color = false;  // set NO_COLOR=1 (otherwise it is unset)
    // Further variables for the command, NAME and value.
    std::vector<std::pair<std::string, std::string>> environment;
};

// The colours of one cell as read back from the pane: -1 is the terminal's
// default, 0-255 a palette colour (0-7 normal, 8-15 bright).
struct CellStyle {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

class TmuxSession {
public:
    // Run command (a shell command line) in directory with a pinned environment:
    // TERM=tmux-256color, LC_ALL=C.UTF-8, HOME and XDG_CONFIG_HOME under home_dir.
    TmuxSession(const std::string& command, const std::string& directory,
                const std::string& home_dir, const TmuxOptions& options = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Whether the server and the pane came up (a missing tmux is a test failure).
    bool started() const { return started_; }

    // Keys by tmux name ("Escape", "F1", "Enter", "C-c", "S-F4", "M-f"), one after
    // another. After "Escape" it pauses past the escape delay, so Esc stays Esc.
    void send_keys(std::initializer_list<std::string> names);
    // Literal text, typed as it stands.
    void send_text(const std::string& literal);

    // Poll the screen until text appears on it (or, with present false, is gone).
    ::testing::AssertionResult wait_for(const std::string& text, int timeout_ms = 5000,
                                        bool present = true);
    // The rows of the pane as text (trailing blanks removed).
    std::vector<std::string> capture();
    // The whole pane as one text with a row per line.
    std::string screen();
    // The raw capture with escape sequences (capture-pane -p -e).
    std::string capture_escapes();
    // The style of the cell at a 1-based row and column.
    CellStyle style_at(int row, int column);
    // The text of a 1-based row, "" when the row is past the screen.
    std::string row(int row);

    // The pid of the process running in the pane (the shell of the command).
    int pane_pid();
    // The pid of the first process below the pane whose name is comm, or 0.
    int find_process(const std::string& comm);

    // Resize the window.
    void resize(int width, int height);

    // The path of this session's tmux socket (tmux -S).
    const std::string& socket() const { return socket_; }

private:
    bool tmux(const std::vector<std::string>& args, std::string* out = nullptr);

    std::string socket_;
    bool started_ = false;
};

// Every cell style of a capture-pane -p -e text, row by row (1-based through the
// returned vectors' index + 1), one entry per character.
std::vector<std::vector<CellStyle>> parse_sgr_capture(const std::string& capture);

// Quote a word for sh.
std::string shell_quote(const std::string& word);

// The shell command line that runs program with args (already quoted as
// needed) and afterwards writes "st=STATUS" and the output of stty -a to
// status_file, prints "tavrel-ended" on the pane and keeps the pane open.
std::string program_command(const std::string& program, const std::string& args,
                            const std::string& status_file);

// Give the program run with home as its HOME the phrase list the build made, as a
// copy at phrases.tvp in dir (which the program may save over) named by the
// user's tavrel.inf, so that the pattern editor has phrases to show.
::testing::AssertionResult use_shipped_phrases(const std::string& dir, const std::string& home);
