// Reading and writing the framed messages of the protocol.
#include "lsp/message_stream.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include "base/files.h"

namespace {

constexpr std::size_t READ_CHUNK = 65536;

// Drop the bytes already taken once they are many, so the buffer holds little
// more than one message.
void compact(MessageInput& in)
{
    if (in.next > 0 && (in.next == in.buffer.size() || in.next >= READ_CHUNK)) {
        in.buffer.erase(0, in.next);
        in.next = 0;
    }
}

// Read more bytes into the buffer: false at the end of the input or on an error.
bool fill(MessageInput& in)
{
    if (in.ended)
        return false;
    compact(in);
    char chunk[READ_CHUNK];
    for (;;) {
        ssize_t n = read(in.fd, chunk, sizeof chunk);
        if (n > 0) {
            in.buffer.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        in.ended = true;
        in.failed = n < 0;
        return false;
    }
}

std::size_t held(const MessageInput& in) { return in.buffer.size() - in.next; }

enum LineStatus { LINE_TAKEN, LINE_END, LINE_TOO_LONG };

// One header line without its line end (CRLF, or a bare LF as some clients send).
LineStatus take_line(MessageInput& in, std::string& line)
{
    for (;;) {
        const char* start = in.buffer.data() + in.next;
        const void* lf = std::memchr(start, '\n', held(in));
        if (lf != nullptr) {
            std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
            if (length > HEADER_LINE_MAX)
                return LINE_TOO_LONG;
            line.assign(start, length);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            in.next += length + 1;
            return LINE_TAKEN;
        }
        if (held(in) > HEADER_LINE_MAX)
            return LINE_TOO_LONG;
        if (!fill(in))
            return LINE_END;
    }
}

// The decimal value of a Content-Length, blanks around it allowed; -1 when it is
// not a number or a number past any length a stream could hold (2^62).
int64_t content_length(const char* value)
{
    while (*value == ' ' || *value == '\t')
        ++value;
    int64_t n = 0;
    const char* digit = value;
    for (; *digit >= '0' && *digit <= '9'; ++digit) {
        if (n > (int64_t{1} << 62) / 10)
            return -1;
        n = n * 10 + (*digit - '0');
    }
    if (digit == value)
        return -1;
    while (*digit == ' ' || *digit == '\t')
        ++digit;
    if (*digit != '\0')
        return -1;
    return n;
}

// Take count bytes, into body or (body null) dropped: false when the input ends first.
bool take_bytes(MessageInput& in, int64_t count, std::string* body)
{
    if (body != nullptr)
        body->clear();
    while (count > 0) {
        if (held(in) == 0 && !fill(in))
            return false;
        std::size_t take =
            held(in) < static_cast<uint64_t>(count) ? held(in) : static_cast<std::size_t>(count);
        if (body != nullptr)
            body->append(in.buffer, in.next, take);
        in.next += take;
        count -= static_cast<int64_t>(take);
    }
    return true;
}

}  // namespace

MessageInput message_input(int fd) { return MessageInput{fd, std::string(), 0, false, false}; }

ReadStatus read_message(MessageInput& in, std::string& body)
{
    int64_t length = -1;
    bool malformed = false;
    std::string line;
    for (int lines = 0;; ++lines) {
        LineStatus status = take_line(in, line);
        if (status == LINE_END) {
            if (in.failed)
                return READ_FAILED;
            return lines == 0 && held(in) == 0 ? READ_END : READ_TRUNCATED;
        }
        if (status == LINE_TOO_LONG || lines >= HEADER_LINES_MAX)
            return READ_BAD_HEADER;
        if (line.empty())
            break;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            malformed = true;
            continue;
        }
        line[colon] = '\0';
        if (strcasecmp(line.c_str(), "Content-Length") == 0) {
            length = content_length(line.c_str() + colon + 1);
            if (length < 0)
                malformed = true;
        }
    }
    if (malformed || length < 0)
        return READ_BAD_HEADER;
    if (length > MESSAGE_BODY_MAX) {
        // Read past, never held: the next message is found after it.
        if (!take_bytes(in, length, nullptr))
            return in.failed ? READ_FAILED : READ_TRUNCATED;
        compact(in);
        return READ_TOO_LARGE;
    }
    if (!take_bytes(in, length, &body))
        return in.failed ? READ_FAILED : READ_TRUNCATED;
    compact(in);
    return READ_MESSAGE;
}

bool input_waiting(MessageInput& in)
{
    if (held(in) > 0 || in.ended)
        return true;
    pollfd p{in.fd, POLLIN, 0};
    int n;
    do
        n = poll(&p, 1, 0);
    while (n < 0 && errno == EINTR);
    return n > 0;
}

bool write_message(int fd, const std::string& body)
{
    std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    message += body;
    return write_all(fd, message.data(), message.size(), Sigpipe::HELD);
}
