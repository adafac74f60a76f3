// The document's bytes: the file and memory sources, the buffer and its history,
// and reads at an offset for the report.
#include "text/document_bytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/files.h"
#include "ui/backend.h"

static_assert(sizeof(off_t) == 8, "document positions need a 64-bit off_t");

namespace {

constexpr DocumentBytes closed_document()
{
    DocumentBytes d{};
    d.source.fd = -1;
    d.position_known = true;
    d.end_at = INT64_MAX;
    return d;
}

int64_t read_file_at(const ByteSource& source, int64_t offset, unsigned char* out, int64_t size)
{
    ssize_t n;
    do {
        n = pread(source.fd, out, static_cast<size_t>(size), offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

int64_t read_memory_at(const ByteSource& source, int64_t offset, unsigned char* out, int64_t size)
{
    if (offset >= source.length)
        return 0;
    int64_t n = source.length - offset < size ? source.length - offset : size;
    std::memcpy(out, source.memory + offset, static_cast<size_t>(n));
    return n;
}

// The buffer empty at offset, the next read to fill it from there.
void empty_buffer_at(int64_t offset)
{
    document_bytes.buffer_offset = offset;
    document_bytes.buffer_fill = 0;
    document_bytes.buffer_next = 0;
}

void release_source()
{
    if (document_bytes.source.fd >= 0)
        close(document_bytes.source.fd);
    document_bytes.source = ByteSource{nullptr, -1, nullptr, 0};
    document_bytes.open = false;
}

// When the next read would not fit, drop the bytes that lie more than the
// history before the reading position.
void drop_old_bytes()
{
    DocumentBytes& d = document_bytes;
    if (d.buffer_fill + READER_BUFFER_SIZE <= BUFFER_CAPACITY)
        return;
    int drop = d.buffer_next - READER_HISTORY_SIZE;
    if (drop <= 0)
        return;
    std::memmove(d.buffer, d.buffer + drop, static_cast<size_t>(d.buffer_fill - drop));
    d.buffer_offset += drop;
    d.buffer_fill -= drop;
    d.buffer_next -= drop;
}

// Read up to want more bytes after those held. False at the end of the
// document or after a read error (which stays set until the document is closed).
bool read_more(int want)
{
    DocumentBytes& d = document_bytes;
    int64_t offset = d.buffer_offset + d.buffer_fill;
    if (offset >= d.end_at)
        return false;
    int64_t n = d.source.read_at(d.source, offset, d.buffer + d.buffer_fill, want);
    if (n < 0) {
        d.read_failed = true;
        return false;
    }
    // A read that finds nothing is the end. A short read is not: files under
    // /proc give their text in pieces and report no size.
    if (n == 0)
        d.end_at = offset;
    d.buffer_fill += static_cast<int>(n);
    return n > 0;
}

}  // namespace

constinit DocumentBytes document_bytes = closed_document();

ByteSource file_source(int fd, int64_t length) { return {read_file_at, fd, nullptr, length}; }

ByteSource memory_source(const unsigned char* bytes, int64_t length)
{
    return {read_memory_at, -1, bytes, length};
}

bool open_bytes(const char* name, const ByteSource& source)
{
    release_source();
    std::snprintf(document_bytes.name, sizeof document_bytes.name, "%s", name);
    document_bytes.source = source;
    document_bytes.open = true;
    document_bytes.length = source.length;
    empty_buffer_at(0);
    document_bytes.known_position = 0;
    document_bytes.position_known = true;
    document_bytes.seek_pending = false;
    document_bytes.read_failed = false;
    document_bytes.end_at = INT64_MAX;
    return false;
}

bool open_file_bytes(const char* name)
{
    std::snprintf(document_bytes.name, sizeof document_bytes.name, "%s", name);
    // Non-blocking so that a FIFO or a device never hangs the open; only regular
    // files are documents.
    struct stat st;
    int fd = open_regular_file(name, &st);
    if (fd < 0) {
        document_bytes.open_error = errno;
        return true;
    }
    return open_bytes(name, file_source(fd, st.st_size));
}

bool open_standard_input_bytes(const char* name, bool& input_failed)
{
    std::snprintf(document_bytes.name, sizeof document_bytes.name, "%s", name);
    int64_t length = 0;
    int fd = copy_to_unlinked_file(STDIN_FILENO, length, input_failed);
    if (fd < 0) {
        document_bytes.open_error = errno;
        return true;
    }
    return open_bytes(name, file_source(fd, length));
}

void close_bytes()
{
    release_source();
    empty_buffer_at(0);
    document_bytes.known_position = 0;
    document_bytes.position_known = true;
    document_bytes.seek_pending = false;
}

bool refill()
{
    if (!document_bytes.open || document_bytes.read_failed)
        return false;
    // A long run without words can take seconds; a signal must still end the program.
    backend_poll_signal();
    drop_old_bytes();
    return read_more(READER_BUFFER_SIZE);
}

void fill_ahead(int count)
{
    DocumentBytes& d = document_bytes;
    if (d.buffer_fill - d.buffer_next >= count || !d.open || d.read_failed)
        return;
    drop_old_bytes();
    while (d.buffer_fill - d.buffer_next < count) {
        int room = BUFFER_CAPACITY - d.buffer_fill;
        if (!read_more(room < READER_BUFFER_SIZE ? room : READER_BUFFER_SIZE))
            return;
    }
}

[[gnu::noinline]] void seek_outside_buffer(int64_t offset)
{
    if (document_bytes.open)
        empty_buffer_at(offset);
}

int64_t document_head(int count, const unsigned char** bytes)
{
    DocumentBytes& d = document_bytes;
    if (!d.open)
        return -1;
    if (d.buffer_offset != 0 || count > BUFFER_CAPACITY) {
        static unsigned char own[BUFFER_CAPACITY];
        *bytes = own;
        return d.source.read_at(d.source, 0, own,
                                count < BUFFER_CAPACITY ? count : BUFFER_CAPACITY);
    }
    if (d.buffer_fill < count && !read_more(count - d.buffer_fill) && d.read_failed)
        return -1;
    *bytes = d.buffer;
    return d.buffer_fill < count ? d.buffer_fill : count;
}

int64_t read_document_at(int64_t offset, unsigned char* out, int64_t size)
{
    if (!document_bytes.open)
        return -1;
    return document_bytes.source.read_at(document_bytes.source, offset, out, size);
}

const char* document_name() { return document_bytes.name; }

int document_open_error() { return document_bytes.open_error; }

int64_t document_length() { return document_bytes.length; }

bool document_is_open() { return document_bytes.open; }

bool document_read_error() { return document_bytes.read_failed; }

int64_t buffered_bytes(int64_t offset, const unsigned char** bytes)
{
    const DocumentBytes& d = document_bytes;
    if (!d.open || offset < d.buffer_offset || offset >= d.buffer_offset + d.buffer_fill)
        return 0;
    int at = static_cast<int>(offset - d.buffer_offset);
    *bytes = d.buffer + at;
    return d.buffer_fill - at;
}
