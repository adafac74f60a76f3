// Fuzz target: any bytes as what an editor sends the language server, from the
// start of a session to the end of its input. The server must end (never hang
// or crash) with status 0 or 1, and everything it wrote must be whole framed
// messages, each a JSON object of the protocol.
#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_support.h"
#include "lsp/document_check.h"
#include "lsp/language_server.h"

namespace {

// At most a pipe's capacity, so the whole input is written before the server reads.
constexpr size_t MAX_LEN = 16384;

std::string output_path;

std::string read_all(int fd)
{
    std::string text;
    char chunk[65536];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(n));
    return text;
}

// Whether the output is nothing but framed messages, each a JSON object.
bool whole_messages(const std::string& out)
{
    const std::string field = "Content-Length: ";
    size_t at = 0;
    while (at < out.size()) {
        if (out.compare(at, field.size(), field) != 0)
            return false;
        size_t end = out.find("\r\n\r\n", at);
        if (end == std::string::npos)
            return false;
        size_t length = std::stoul(out.substr(at + field.size(), end - at - field.size()));
        size_t body = end + 4;
        if (body + length > out.size())
            return false;
        nlohmann::json message = nlohmann::json::parse(out.substr(body, length), nullptr, false);
        if (!message.is_object() || message.value("jsonrpc", "") != "2.0")
            return false;
        at = body + length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_quiet_stdout();
    fuzz_start_program(&OUTPUT_LANGUAGE_SERVER);
    output_path = fuzz_path("server-output");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MAX_LEN)
        return -1;
    int input[2];
    FUZZ_CHECK(pipe(input) == 0);
    FUZZ_CHECK(write(input[1], data, size) == static_cast<ssize_t>(size));
    close(input[1]);
    int out = open(output_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(out >= 0);

    int status = run_language_server(input[0], out);
    close(input[0]);
    std::string written = read_all(out);
    close(out);

    FUZZ_CHECK(status == 0 || status == 1);
    FUZZ_CHECK(whole_messages(written));
    return 0;
}
