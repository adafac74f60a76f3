// TmuxSession: tmux run through argument vectors (no shell), a private socket
// per session in a directory of the test process's own (both removed when done),
// polling capture-pane for text, and a small reader of the SGR
// sequences of capture-pane -e.
#include "support/tmux_session.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::atomic<int> session_counter{0};

// The directory that holds this process's tmux sockets. tmux leaves a server's
// socket behind when the server is killed, so each session removes its own and
// the directory goes when the process ends.
class SocketDirectory {
public:
    const std::string& path()
    {
        std::call_once(made_, [this] {
            const char* base = std::getenv("TMPDIR");
            std::string name = std::string(base && *base ? base : "/tmp") + "/tavrel-tmux-XXXXXX";
            if (mkdtemp(name.data()) != nullptr)
                path_ = name;
        });
        return path_;
    }
    ~SocketDirectory()
    {
        if (!path_.empty())
            rmdir(path_.c_str());
    }

private:
    std::once_flag made_;
    std::string path_;
};

SocketDirectory socket_directory;

// How long send_keys waits after Esc, well past the program's escape delay.
constexpr int ESCAPE_PAUSE_MS = 150;

// Run argv, collecting its standard output; returns the exit status or -1.
int run_command(const std::vector<std::string>& args, std::string* out)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    std::vector<char*> argv;
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (rc != 0) {
        close(pipe_fds[0]);
        return -1;
    }
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (out != nullptr)
            out->append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> rows;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        rows.push_back(line);
    }
    return rows;
}

// Apply one SGR parameter list (the text between ESC[ and m).
void apply_sgr(CellStyle& style, const std::string& params)
{
    std::vector<int> codes;
    std::string number;
    for (char c : params + ";") {
        if (c == ';' || c == ':') {
            codes.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
            number.clear();
        } else {
            number += c;
        }
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        int code = codes[i];
        if (code == 0)
            style = CellStyle{};
        else if (code == 1)
            style.bold = true;
        else if (code == 22)
            style.bold = false;
        else if (code == 5)
            style.blink = true;
        else if (code == 25)
            style.blink = false;
        else if (code == 7)
            style.reverse = true;
        else if (code == 27)
            style.reverse = false;
        else if (code >= 30 && code <= 37)
            style.fg = code - 30;
        else if (code == 39)
            style.fg = -1;
        else if (code >= 40 && code <= 47)
            style.bg = code - 40;
        else if (code == 49)
            style.bg = -1;
        else if (code >= 90 && code <= 97)
            style.fg = code - 90 + 8;
        else if (code >= 100 && code <= 107)
            style.bg = code - 100 + 8;
        else if ((code == 38 || code == 48) && i + 1 < codes.size()) {
            int& target = code == 38 ? style.fg : style.bg;
            if (codes[i + 1] == 5 && i + 2 < codes.size()) {
                target = codes[i + 2];
                i += 2;
            } else if (codes[i + 1] == 2 && i + 4 < codes.size()) {
                target = 256;  // direct colour: not a palette entry
                i += 4;
            }
        }
    }
}

}  // namespace

std::vector<std::vector<CellStyle>> parse_sgr_capture(const std::string& capture)
{
    std::vector<std::vector<CellStyle>> rows(1);
    CellStyle style;
    for (std::size_t i = 0; i < capture.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E))
                ++end;
            if (end < capture.size() && capture[end] == 'm')
                apply_sgr(style, capture.substr(i + 2, end - i - 2));
            i = end;
        } else if (c == 0x1B) {
            ++i;  // a two-byte escape such as a charset switch
        } else if (c == '\n') {
            rows.emplace_back();
        } else if ((c & 0xC0) != 0x80) {
            // One entry per character: UTF-8 continuation bytes add nothing.
            rows.back().push_back(style);
        }
    }
    return rows;
}

std::string shell_quote(const std::string& word)
{
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string program_command(const std::string& program, const std::string& args,
                            const std::string& status_file)
{
    std::string file = shell_quote(status_file);
    return shell_quote(program) + " " + args + "; echo st=$? > " + file + "; stty -a >> " + file +
           "; echo tavrel-ended; exec sleep 3600";
}

TmuxSession::TmuxSession(const std::string& command, const std::string& directory,
                         const std::string& home_dir, const TmuxOptions& options)
{
    if (socket_directory.path().empty()) {
        ADD_FAILURE() << "no directory could be made for the tmux sockets";
        return;
    }
    socket_ = socket_directory.path() + "/" + std::to_string(session_counter.fetch_add(1));
    std::string version;
    if (run_command({"tmux", "-V"}, &version) != 0) {
        ADD_FAILURE() << "tmux is needed for the end-to-end tests and could not be run";
        return;
    }
    std::vector<std::string> env = {"env"};
    if (!options.no_color)
        env.insert(env.end(), {"-u", "NO_COLOR"});
    env.insert(env.end(), {"TERM=tmux-256color", "LC_ALL=C.UTF-8", "HOME=" + home_dir,
                           "XDG_CONFIG_HOME=" + home_dir + "/.config"});
    if (options.no_color)
        env.push_back("NO_COLOR=1");
    for (const auto& [name, value] : options.environment)
        env.push_back(name + "=" + value);
    std::string line;
    for (const std::string& word : env)
        line += shell_quote(word) + " ";
    line += "sh -c " + shell_quote(command);
    started_ = tmux({"new-session", "-d", "-x", std::to_string(options.width), "-y",
                     std::to_string(options.height), "-c", directory, line});
    if (!started_)
        ADD_FAILURE() << "tmux new-session failed for: " << line;
}

TmuxSession::~TmuxSession()
{
    if (socket_.empty())
        return;
    run_command({"tmux", "-S", socket_, "kill-server"}, nullptr);
    unlink(socket_.c_str());
}

bool TmuxSession::tmux(const std::vector<std::string>& args, std::string* out)
{
    std::vector<std::string> full = {"tmux", "-S", socket_, "-f", "/dev/null"};
    full.insert(full.end(), args.begin(), args.end());
    return run_command(full, out) == 0;
}

void TmuxSession::send_keys(std::initializer_list<std::string> names)
{
    for (const std::string& name : names) {
        tmux({"send-keys", name});
        // Esc is Esc only when nothing follows it within the program's escape delay
        // (25 ms); anything sooner makes it Alt with that key, as a terminal sends
        // it. A person never presses the next key that fast, so wait as one would.
        if (name == "Escape")
            std::this_thread::sleep_for(std::chrono::milliseconds(ESCAPE_PAUSE_MS));
    }
}

void TmuxSession::send_text(const std::string& literal) { tmux({"send-keys", "-l", literal}); }

::testing::AssertionResult TmuxSession::wait_for(const std::string& text, int timeout_ms,
                                                 bool present)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string last;
    for (;;) {
        last = screen();
        if ((last.find(text) != std::string::npos) == present)
            return ::testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionFailure()
           << (present ? "never appeared: \"" : "never went away: \"") << text << "\" within "
           << timeout_ms << " ms; last screen:\n"
           << last;
}

std::vector<std::string> TmuxSession::capture()
{
    std::string out;
    tmux({"capture-pane", "-p"}, &out);
    return split_lines(out);
}

std::string TmuxSession::screen()
{
    std::string joined;
    for (const std::string& line : capture())
        joined += line + "\n";
    return joined;
}

std::string TmuxSession::capture_escapes()
{
    std::string out;
    tmux({"capture-pane", "-p", "-e"}, &out);
    return out;
}

CellStyle TmuxSession::style_at(int row, int column)
{
    std::vector<std::vector<CellStyle>> rows = parse_sgr_capture(capture_escapes());
    if (row < 1 || row > static_cast<int>(rows.size()))
        return {};
    const std::vector<CellStyle>& cells = rows[row - 1];
    if (column < 1 || column > static_cast<int>(cells.size()))
        return {};
    return cells[column - 1];
}

std::string TmuxSession::row(int row)
{
    std::vector<std::string> rows = capture();
    if (row < 1 || row > static_cast<int>(rows.size()))
        return "";
    return rows[row - 1];
}

int TmuxSession::pane_pid()
{
    std::string out;
    if (!tmux({"display-message", "-p", "#{pane_pid}"}, &out))
        return 0;
    return std::atoi(out.c_str());
}

int TmuxSession::find_process(const std::string& comm)
{
    std::vector<int> queue = {pane_pid()};
    for (std::size_t next = 0; next < queue.size() && queue[next] > 0; ++next) {
        int pid = queue[next];
        std::ifstream name("/proc/" + std::to_string(pid) + "/comm");
        std::string found;
        if (next > 0 && std::getline(name, found) && found == comm)
            return pid;
        std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                               "/children");
        for (int child; children >> child;)
            queue.push_back(child);
    }
    return 0;
}

void TmuxSession::resize(int width, int height)
{
    tmux({"resize-window", "-x", std::to_string(width), "-y", std::to_string(height)});
}

::testing::AssertionResult use_shipped_phrases(const std::string& dir, const std::string& home)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path copy = fs::path(dir) / "phrases.tvp";
    fs::copy_file(fs::path(TAVREL_BUILD_DIR) / "tavrel.tvp", copy,
                  fs::copy_options::overwrite_existing, error);
    if (error)
        return ::testing::AssertionFailure() << "cannot copy the phrase list: " << error.message();
    const fs::path config = fs::path(home) / ".config" / "tavrel";
    fs::create_directories(config, error);
    std::ofstream(config / "tavrel.inf") << "PATTERN_FILE=" << copy.string() << "\n";
    if (!fs::exists(config / "tavrel.inf"))
        return ::testing::AssertionFailure() << "cannot write " << (config / "tavrel.inf");
    return ::testing::AssertionSuccess();
}
