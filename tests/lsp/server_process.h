// The real program as a language server on two pipes, for the protocol tests:
// messages framed and sent, answers read back, the exit status. Every wait has a
// deadline so that a server that hangs fails the test instead of stopping it.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>

#include "support/temp_dir.h"

// A message with its Content-Length header.
std::string frame(const nlohmann::json& message);
nlohmann::json request(int id, const char* method,
                       nlohmann::json params = nlohmann::json::object());
nlohmann::json notification(const char* method, nlohmann::json params = nlohmann::json::object());
// initialize with the given initializationOptions.
nlohmann::json initialize_request(int id, nlohmann::json options = nlohmann::json::object());
nlohmann::json did_open(const std::string& uri, const std::string& text,
                        const char* language = "plaintext", int version = 1);

class ServerProcess {
public:
    // Start `tavrel --lsp` in dir with HOME there; preloaded bytes already wait
    // in its input when it starts (at most a pipe's capacity, 64 KiB).
    explicit ServerProcess(const TempDir& dir, const std::string& preloaded = "");
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    void send(const nlohmann::json& message) { send_raw(frame(message)); }
    // False when the server no longer reads.
    bool send_raw(const std::string& bytes);
    void close_input();
    // The next message; null when the server closed its output or the deadline passed.
    nlohmann::json receive();
    // The next message that answers id, or the next notification of method,
    // after any others (which are dropped); null as receive gives it.
    nlohmann::json receive_answer(int id);
    nlohmann::json receive_notification(const char* method);
    // The exit status once it ends (128 + N for signal N); -1 past the deadline.
    int wait_exit();

private:
    pid_t pid_ = -1;
    int in_ = -1;   // the server's standard input
    int out_ = -1;  // its standard output
    std::string buffer_;
    bool exited_ = false;
    int status_ = -1;
};
