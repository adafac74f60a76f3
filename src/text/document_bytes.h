// The bytes of the document being checked: where they come from, the buffer
// that holds them with a history before the reading position, and the seeks,
// which move within the buffer when they can. Every read of the document goes
// through here, the report's counting of lines included.
#pragma once
#include "config/settings.h"
#include <cstdint>

// Bytes asked of the source at a time: few enough calls that reading costs
// little beside checking, few enough bytes that memory stays small.
constexpr int READER_BUFFER_SIZE = 16384;
// Bytes already read that the buffer keeps before the reading position, so that
// the rules' rewinds and the report context's step back are served from memory
// even after a look-ahead has passed a long stretch without words.
constexpr int READER_HISTORY_SIZE = 16384;
// Room for reads beyond the history, so that old bytes are moved out of the
// way only once in many reads.
constexpr int READER_SLACK_SIZE = 65536;
constexpr int BUFFER_CAPACITY = READER_HISTORY_SIZE + READER_SLACK_SIZE + READER_BUFFER_SIZE;

// Where a document's bytes come from: a file, or bytes in memory (an editor's
// buffer); a filter of markup would be one more read_at. One call fills many
// bytes of the buffer, never one call a byte.
struct ByteSource {
    // Up to size bytes from offset on into out: their count, 0 at the end, -1
    // after a read error.
    int64_t (*read_at)(const ByteSource& source, int64_t offset, unsigned char* out, int64_t size);
    int fd;                       // a file's, or -1
    const unsigned char* memory;  // bytes in memory, or nullptr
    int64_t length;               // the size when the document was opened
};

// The source of a file open for reading (which the source then owns).
ByteSource file_source(int fd, int64_t length);
// The source of length bytes in memory, which must stay until the document is closed.
ByteSource memory_source(const unsigned char* bytes, int64_t length);

struct DocumentBytes {
    char name[PATH_CAPACITY];
    ByteSource source;
    bool open;
    int64_t length;  // the source's length when it was opened
    // The bytes from buffer_offset on, as reads of READER_BUFFER_SIZE bytes
    // brought them; when there is no room for another read, all but the last
    // READER_HISTORY_SIZE before the reading position are dropped.
    // (Some bytes of room after them let a word be copied in fixed-size steps.)
    unsigned char buffer[BUFFER_CAPACITY + 64];
    int64_t buffer_offset;  // document offset of buffer[0]
    int buffer_fill;
    int buffer_next;
    int64_t known_position;
    bool position_known;
    bool seek_pending;  // known_position is where the next byte comes from
    bool read_failed;   // a read error ended the document early
    // Where a read found the end (INT64_MAX until one has): no read is asked for
    // there again.
    int64_t end_at;
    int open_error;  // errno of the last open that failed
};

extern DocumentBytes document_bytes;

// Open a document from source under name: false on success. The old one is closed.
bool open_bytes(const char* name, const ByteSource& source);
// Open a regular file: true on failure (nothing else changes but the name and
// the open error).
bool open_file_bytes(const char* name);
// Open standard input under name: its bytes are first copied into an unlinked
// temporary file, which the reader can read again at any offset. true on
// failure, as open_file_bytes; input_failed tells that a read error of standard
// input cut the copy short (the bytes before it are the document).
bool open_standard_input_bytes(const char* name, bool& input_failed);
// Close the document (its length and a read error stay known).
void close_bytes();
// Bring the next bytes in once every held byte has been taken: false at the
// end of the document or after a read error.
bool refill();
// Make at least count bytes available from buffer_next on; fewer only at the
// end of the document or after a read error.
void fill_ahead(int count);
// The seek of apply_seek to a place outside the bytes held.
void seek_outside_buffer(int64_t offset);
// The first bytes of the document, up to count of them: their count (0 for an
// empty document, -1 on an error) and where they stand. Before the reading has
// moved the buffer on they are read into it, so that the reading takes them from
// there; otherwise they are read again into a buffer of their own.
int64_t document_head(int count, const unsigned char** bytes);
// Up to size bytes of the document from offset on, whether held or not, with
// the reading position left as it is: their count, 0 at the end, -1 on an error.
int64_t read_document_at(int64_t offset, unsigned char* out, int64_t size);

inline int64_t current_offset()
{
    return document_bytes.buffer_offset + document_bytes.buffer_next;
}

// Move the buffer to the position that seek_position recorded, if a seek is
// pending: inside the bytes held (as after every word given back) without a
// call to the source. Reads from the token log (which leave a seek pending) and
// from the bytes alternate at random, so the buffer index is selected with a
// mask; only a seek outside the bytes held, which is rare, is branched on.
inline void apply_seek()
{
    DocumentBytes& d = document_bytes;
    int64_t at = d.known_position - d.buffer_offset;
    bool inside = static_cast<uint64_t>(at) <= static_cast<uint64_t>(d.buffer_fill);
    if (d.seek_pending && !inside) {
        d.seek_pending = false;
        seek_outside_buffer(d.known_position);
        return;
    }
    int pending = -static_cast<int>(d.seek_pending);
    d.buffer_next = (static_cast<int>(at) & pending) | (d.buffer_next & ~pending);
    d.seek_pending = false;
}

// The next byte, without the call overhead on the per-byte path.
inline bool next_byte(unsigned char& c)
{
    apply_seek();
    DocumentBytes& d = document_bytes;
    if (d.buffer_next >= d.buffer_fill && !refill())
        return false;
    d.position_known = false;
    c = d.buffer[d.buffer_next++];
    return true;
}

// The reading position: where the next byte comes from.
inline int64_t bytes_position()
{
    // Selected with a mask: reads from the log and from the bytes alternate at random.
    const DocumentBytes& d = document_bytes;
    int64_t known = -static_cast<int64_t>(d.position_known);
    return (d.known_position & known) | (current_offset() & ~known);
}

// Make the next byte come from offset (0 for anything before). The buffer
// follows at the next byte taken, so rewinds served by the token log cost nothing.
inline void bytes_seek(int64_t offset)
{
    DocumentBytes& d = document_bytes;
    if (offset < 0)
        offset = 0;
    d.known_position = offset;
    d.position_known = true;
    d.seek_pending = d.open;
}
