// The language server run through pipes.
#include "lsp/server_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Long enough for any machine under load; only a server that hangs meets it.
constexpr int DEADLINE_MS = 30000;

int64_t now_ms()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

std::string frame(const json& message)
{
    std::string body = message.dump();
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

json request(int id, const char* method, json params)
{
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

json notification(const char* method, json params)
{
    return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

json initialize_request(int id, json options)
{
    return request(id, "initialize",
                   {{"processId", nullptr},
                    {"rootUri", nullptr},
                    {"capabilities", json::object()},
                    {"initializationOptions", std::move(options)}});
}

json did_open(const std::string& uri, const std::string& text, const char* language, int version)
{
    return notification(
        "textDocument/didOpen",
        {{"textDocument",
          {{"uri", uri}, {"languageId", language}, {"version", version}, {"text", text}}}});
}

ServerProcess::ServerProcess(const TempDir& dir, const std::string& preloaded)
{
    int to_server[2];
    int from_server[2];
    if (pipe(to_server) != 0 || pipe(from_server) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    if (!preloaded.empty() && write(to_server[1], preloaded.data(), preloaded.size()) !=
                                  static_cast<ssize_t>(preloaded.size()))
        ADD_FAILURE() << "the preloaded input did not fit in the pipe";
    std::string home = dir.path();
    std::string config = dir.file("config");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(to_server[0], STDIN_FILENO);
        dup2(from_server[1], STDOUT_FILENO);
        close(to_server[0]);
        close(to_server[1]);
        close(from_server[0]);
        close(from_server[1]);
        if (chdir(home.c_str()) != 0)
            _exit(127);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        execl(TAVREL_BINARY, TAVREL_BINARY, "--lsp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_server[0]);
    close(from_server[1]);
    in_ = to_server[1];
    out_ = from_server[0];
    // A server that stopped reading must fail a write, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
}

ServerProcess::~ServerProcess()
{
    close_input();
    if (out_ >= 0)
        close(out_);
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ServerProcess::send_raw(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = write(in_, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void ServerProcess::close_input()
{
    if (in_ >= 0)
        close(in_);
    in_ = -1;
}

json ServerProcess::receive()
{
    int64_t deadline = now_ms() + DEADLINE_MS;
    for (;;) {
        std::size_t end = buffer_.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::size_t length = std::stoul(buffer_.substr(buffer_.find(':') + 1));
            if (buffer_.size() >= end + 4 + length) {
                json message = json::parse(buffer_.substr(end + 4, length), nullptr, false);
                buffer_.erase(0, end + 4 + length);
                return message;
            }
        }
        int64_t left = deadline - now_ms();
        pollfd p{out_, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
            ADD_FAILURE() << "no message from the server";
            return json();
        }
        char chunk[65536];
        ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0)
            return json();
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

json ServerProcess::receive_answer(int id)
{
    for (;;) {
        json message = receive();
        if (message.is_null() ||
            (message.contains("id") && message["id"] == id && !message.contains("method")))
            return message;
    }
}

json ServerProcess::receive_notification(const char* method)
{
    for (;;) {
        json message = receive();
        if (message.is_null() || message.value("method", "") == method)
            return message;
    }
}

int ServerProcess::wait_exit()
{
    int64_t deadline = now_ms() + DEADLINE_MS;
    while (!exited_) {
        int raw = 0;
        pid_t done = waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            exited_ = true;
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            break;
        }
        if (now_ms() > deadline)
            return -1;
        usleep(2000);
    }
    return status_;
}
