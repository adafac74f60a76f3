// The language server as an editor meets it: build/tavrel --lsp on two pipes,
// a 100 KB document open, and each iteration one keystroke (an incremental
// didChange that types or deletes one character) until the diagnostics of that
// version have been read back whole. The time is that of the whole round trip:
// the framing, the edit, the check, the diagnostics' JSON and the pipes.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_support.h"

namespace {

using nlohmann::json;

constexpr size_t DOCUMENT_BYTES = 100 * 1000;
const std::string URI = "file:///tmp/tavrel-bench.txt";

// Licence texts of this machine, one after another (and again), cut to the size.
std::string licence_text()
{
    std::string text;
    const char* const names[] = {"GPL-3", "LGPL-3", "Apache-2.0", "MPL-2.0", "GPL-2"};
    for (int round = 0; round < 4 && text.size() < DOCUMENT_BYTES; ++round) {
        for (const char* name : names) {
            std::ifstream in(std::string("/usr/share/common-licenses/") + name);
            std::stringstream all;
            all << in.rdbuf();
            text += all.str();
        }
    }
    text.resize(std::min(text.size(), DOCUMENT_BYTES));
    return text;
}

// Generated sentences with phrases of the list, spellings and punctuation: many problems.
std::string generated_text()
{
    std::vector<std::string> words = bench::document_words(
        {"a lot", "in order to", "utilize", "realise", "realize", "ie", "the the"});
    std::string text = bench::random_sentences(words, DOCUMENT_BYTES, 20261, 5, 25, true);
    text.resize(DOCUMENT_BYTES);
    return text;
}

// The machine's own Markdown (its documentation folder), cut to the size at a
// line's end, so that the document is Markdown as writers keep it.
std::string markdown_text()
{
    std::string text;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/doc", error);
         !error && it != std::filesystem::recursive_directory_iterator() &&
         text.size() < DOCUMENT_BYTES;
         it.increment(error)) {
        if (it->path().extension() != ".md" || !it->is_regular_file(error))
            continue;
        std::ifstream in(it->path());
        std::stringstream all;
        all << in.rdbuf();
        text += all.str() + "\n";
    }
    if (text.size() > DOCUMENT_BYTES)
        text.resize(text.rfind('\n', DOCUMENT_BYTES) + 1);
    return text;
}

struct Server {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
    std::string buffer;
};

std::string frame(const json& message)
{
    std::string body = message.dump();
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

bool send(Server& s, const json& message)
{
    std::string bytes = frame(message);
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t n = write(s.in, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The next message's body, "" when the server closed its output.
std::string receive(Server& s)
{
    for (;;) {
        size_t end = s.buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t length = std::stoul(s.buffer.substr(s.buffer.find(':') + 1));
            if (s.buffer.size() >= end + 4 + length) {
                std::string body = s.buffer.substr(end + 4, length);
                s.buffer.erase(0, end + 4 + length);
                return body;
            }
        }
        char chunk[65536];
        ssize_t n = read(s.out, chunk, sizeof chunk);
        if (n <= 0)
            return "";
        s.buffer.append(chunk, static_cast<size_t>(n));
    }
}

// Wait for the diagnostics of this version; false when the server went away.
// Only the head of each message is looked at: the time measured is the
// server's and the pipes', not that of a client's JSON parser.
bool wait_for_version(Server& s, int version)
{
    std::string head = "\"method\":\"textDocument/publishDiagnostics\",\"params\":{\"uri\":\"" +
                       URI + "\",\"version\":" + std::to_string(version) + ",";
    for (;;) {
        std::string body = receive(s);
        if (body.empty())
            return false;
        if (body.find(head) < 200)
            return true;
    }
}

// The diagnostics of the first publication, counted by a parser.
long first_diagnostics(Server& s)
{
    for (;;) {
        std::string body = receive(s);
        if (body.empty())
            return -1;
        json message = json::parse(body, nullptr, false);
        if (message.value("method", "") == "textDocument/publishDiagnostics")
            return static_cast<long>(message["params"]["diagnostics"].size());
    }
}

bool start(Server& s)
{
    int to_server[2];
    int from_server[2];
    if (pipe(to_server) != 0 || pipe(from_server) != 0)
        return false;
    s.pid = fork();
    if (s.pid == 0) {
        dup2(to_server[0], STDIN_FILENO);
        dup2(from_server[1], STDOUT_FILENO);
        close(to_server[1]);
        close(from_server[0]);
        execl(TAVREL_BINARY, TAVREL_BINARY, "--lsp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_server[0]);
    close(from_server[1]);
    s.in = to_server[1];
    s.out = from_server[0];
    std::signal(SIGPIPE, SIG_IGN);
    return send(s, {{"jsonrpc", "2.0"},
                    {"id", 1},
                    {"method", "initialize"},
                    {"params", {{"capabilities", json::object()}}}}) &&
           !receive(s).empty();
}

void stop(Server& s)
{
    send(s, {{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
    send(s, {{"jsonrpc", "2.0"}, {"method", "exit"}});
    close(s.in);
    close(s.out);
    waitpid(s.pid, nullptr, 0);
}

json keystroke(int version)
{
    // Odd versions type an "x" at the start of line 3, even ones delete it again.
    json range = {{"start", {{"line", 3}, {"character", 0}}},
                  {"end", {{"line", 3}, {"character", version % 2 == 1 ? 0 : 1}}}};
    return {{"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params",
             {{"textDocument", {{"uri", URI}, {"version", version}}},
              {"contentChanges",
               json::array({{{"range", range}, {"text", version % 2 == 1 ? "x" : ""}}})}}}};
}

void run_keystrokes(benchmark::State& state, const std::string& text,
                    const char* language = "plaintext")
{
    Server s;
    if (!start(s)) {
        state.SkipWithError("the server did not start");
        return;
    }
    send(s, {{"jsonrpc", "2.0"},
             {"method", "textDocument/didOpen"},
             {"params",
              {{"textDocument",
                {{"uri", URI}, {"languageId", language}, {"version", 0}, {"text", text}}}}}});
    long count = first_diagnostics(s);
    int version = 0;
    for (auto _ : state) {
        ++version;
        send(s, keystroke(version));
        if (!wait_for_version(s, version)) {
            state.SkipWithError("the server went away");
            break;
        }
    }
    state.counters["diagnostics"] = static_cast<double>(count);
    state.counters["bytes"] = static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    stop(s);
}

void BM_KeystrokeToDiagnostics_Licences(benchmark::State& state)
{
    static const std::string text = licence_text();
    run_keystrokes(state, text);
}

void BM_KeystrokeToDiagnostics_Generated(benchmark::State& state)
{
    static const std::string text = generated_text();
    run_keystrokes(state, text);
}

void BM_KeystrokeToDiagnostics_Markdown(benchmark::State& state)
{
    static const std::string text = markdown_text();
    if (text.size() < DOCUMENT_BYTES / 2) {
        state.SkipWithError("too little Markdown under /usr/share/doc");
        return;
    }
    run_keystrokes(state, text, "markdown");
}

}  // namespace

BENCHMARK(BM_KeystrokeToDiagnostics_Licences)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeystrokeToDiagnostics_Generated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeystrokeToDiagnostics_Markdown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
