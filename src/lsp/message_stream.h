// The messages of the language server protocol on a pair of descriptors: each
// a header of "Name: value" lines ended by CRLF (Content-Length among them), a
// blank line, and a body of that many bytes; and whether more input is already
// waiting, so that a check in progress can give way to newer edits.
#pragma once
#include <cstdint>
#include <string>

// The largest body taken. A larger message is read past and dropped, so that
// memory stays bounded by the open documents and not by what a client declares.
constexpr int64_t MESSAGE_BODY_MAX = 64 * 1024 * 1024;
// A header line longer than this, or more lines than this many, is malformed.
constexpr std::size_t HEADER_LINE_MAX = 1024;
constexpr int HEADER_LINES_MAX = 32;

enum ReadStatus {
    READ_MESSAGE,     // body holds the next message
    READ_END,         // the input ended between messages
    READ_TRUNCATED,   // the input ended inside a message
    READ_BAD_HEADER,  // a header line without a colon, a missing or unreadable Content-Length
    READ_TOO_LARGE,   // a body over MESSAGE_BODY_MAX: it was read past and dropped
    READ_FAILED,      // a read error
};

// The input side: the bytes read and not yet taken.
struct MessageInput {
    int fd;
    std::string buffer;
    std::size_t next;  // the first byte of buffer not yet taken
    bool ended;        // the descriptor gave its end (or an error)
    bool failed;
};

MessageInput message_input(int fd);
// The next message, waiting for it as long as it takes.
ReadStatus read_message(MessageInput& in, std::string& body);
// Whether a byte is waiting, or the input's end: held already, or readable now.
bool input_waiting(MessageInput& in);

// One message with its header; false when the client can no longer be written to.
bool write_message(int fd, const std::string& body);
