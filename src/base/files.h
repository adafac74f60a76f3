// File helpers of the whole program: opening a document or a configuration
// without hanging on a FIFO, the directory part of a path, and writing a whole
// buffer to a descriptor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

// Opens path for reading, without blocking in the open (a FIFO without a writer
// or a device that is not ready), and keeps it only when it is a regular file.
// The descriptor that is returned blocks again; st, when given, holds its status.
// -1 when the file cannot be opened or is no regular file.
// On failure errno tells why: the open's or fstat's own error, EISDIR for a
// directory, NOT_A_REGULAR_FILE for any other kind of file.
int open_regular_file(const char* path, struct stat* st = nullptr);

// The errno of open_regular_file for a file that is neither regular nor a directory.
constexpr int NOT_A_REGULAR_FILE = 1 << 20;
// The system's text for an errno of a failed open ("No such file or directory").
const char* open_error_text(int error);

// Copy everything that can be read from in (a pipe, a terminal, a file) into an
// unlinked temporary file in $TMPDIR or /tmp, so that it can be read again at
// any offset while memory stays flat. Returns the file's descriptor (which the
// caller closes, and the file goes with it) and its length, or -1 when the file
// cannot be made or written (errno kept). A read error of in ends the copy with
// read_failed set; what came before it is kept.
int copy_to_unlinked_file(int in, int64_t& length, bool& read_failed);

// The directory part of path: the text before its last slash, "/" when that is
// the first character, "." when there is no slash. out is cut to fit size;
// false when it had to be.
bool directory_of(const char* path, char* out, std::size_t size);

// The path of name beside path, in the same directory: "dir/name" for "dir/x",
// "/name" for "/x", and name alone when path has no slash. false when it does
// not fit in size.
bool path_beside(const char* path, const char* name, char* out, std::size_t size);

// How write_all treats a reader that has gone away.
enum class Sigpipe {
    RAISED,  // the program's own disposition of SIGPIPE holds
    HELD,    // the write fails with EPIPE and no signal is left behind
};

// One write(2) with SIGPIPE held back: a reader that has gone away gives EPIPE
// whatever the program's disposition of SIGPIPE is.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t length);

// Writes all of data to fd, going on after short writes and EINTR. false on any
// other error (EAGAIN on a non-blocking descriptor included, errno kept) or when
// a write takes nothing.
bool write_all(int fd, const char* data, std::size_t length, Sigpipe sigpipe = Sigpipe::RAISED);
