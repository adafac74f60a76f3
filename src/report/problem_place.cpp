// The place of a problem: line ends counted from the checkpoint of the last
// problem, forward from the bytes the reader holds (or read from the document
// at their offset), back when a problem stands before the last one; the
// characters of a line counted only for the outputs that name them.
#include "report/problem_place.h"

#include <cstring>

#include "base/simd.h"
#include "report/report_file.h"
#include "text/document_reader.h"

LineCheckpoint line_checkpoint{0, 1, 0};

namespace {

constexpr int LOCATED_MAX = 8;
constexpr int ANCHORS_MAX = 256;
constexpr int64_t ANCHOR_SPACING = 65536;  // at first; doubled each time the table fills
constexpr int64_t NEAR_BACK = 8192;        // a place this near behind is counted back to

// Checkpoints passed on the way through the document, spaced apart, from
// which a place far behind the last one is counted forward.
struct LineAnchors {
    LineCheckpoint at[ANCHORS_MAX];
    int count;
    int64_t spacing;
};

// The characters of the line of line_start, counted up to offset.
struct CharCheckpoint {
    int64_t line_start;
    int64_t offset;
    int64_t chars;
};

// The places located before the document closed.
struct LocatedAhead {
    ByteRange ranges[LOCATED_MAX];
    TextPlace starts[LOCATED_MAX];
    TextPlace ends[LOCATED_MAX];
    int count;
};

CharCheckpoint char_checkpoint{0, 0, 0};
LocatedAhead located_ahead{};
LineAnchors line_anchors{{}, 0, ANCHOR_SPACING};

// The checkpoint kept as an anchor when it lies far enough past the last one;
// every other anchor dropped when the table is full.
void keep_anchor()
{
    LineAnchors& a = line_anchors;
    if (a.count > 0 && line_checkpoint.offset - a.at[a.count - 1].offset < a.spacing)
        return;
    if (a.count == ANCHORS_MAX) {
        for (int i = 0; i < ANCHORS_MAX / 2; ++i)
            a.at[i] = a.at[2 * i];
        a.count = ANCHORS_MAX / 2;
        a.spacing *= 2;
    }
    a.at[a.count++] = line_checkpoint;
}

// The document's bytes from offset on, up to want of them: those the reader
// holds, else read into chunk (of room for want). Their count in n, 0 or less
// when none could be had.
const unsigned char* bytes_at(int64_t offset, int64_t want, unsigned char* chunk, int64_t& n)
{
    const unsigned char* held = nullptr;
    int64_t available = buffered_bytes(offset, &held);
    if (available > 0) {
        n = available < want ? available : want;
        return held;
    }
    n = read_document_at(offset, chunk, want);
    return chunk;
}

// The line ends among the first count bytes, and in after_last the index just
// after the last of them (left as it is when there is none). Sixteen bytes at
// a time, each line end adding one to its byte of a tally, where the bytes can
// be read 16 past count, as the reader's can; the last end is then looked for
// back from the end, which it is usually near.
uint64_t count_line_ends(const unsigned char* bytes, int64_t count, int64_t& after_last)
{
    // A byte of the tally holds up to 255: a round's whole loads, and the last
    // few bytes, add at most that many.
    constexpr int64_t TALLY_BYTES = 254 * 16;
    uint64_t lines = 0;
    for (int64_t i = 0; i < count;) {
        int64_t whole = count - i < TALLY_BYTES ? (count - i) & ~int64_t{15} : TALLY_BYTES;
        Bytes16 tally = zero16();
        for (int64_t stop = i + whole; i < stop; i += 16)
            tally = sub16(tally, equal16(load16(bytes + i), '\n'));
        if (count - i < 16) {
            // The last few bytes, the rest of their load masked off.
            Bytes16 ends = equal16(load16(bytes + i), '\n');
            tally = sub16(tally, and16(ends, first_bytes(static_cast<int>(count - i))));
            i = count;
        }
        lines += byte_sum16(tally);
    }
    if (lines > 0) {
        const void* last = memrchr(bytes, '\n', static_cast<size_t>(count));
        after_last = static_cast<const unsigned char*>(last) - bytes + 1;
    }
    return lines;
}

// The line ends of the document's bytes [from, to), read at their offset, and
// in after_last the offset just after the last of them (left as it is when
// there is none). False when the bytes could not be read.
bool read_line_ends(int64_t from, int64_t to, uint64_t& lines, int64_t& after_last)
{
    constexpr int64_t CHUNK = 65536;
    // 16 bytes past the chunk for the count's last load to read.
    unsigned char chunk[CHUNK + 16];
    lines = 0;
    while (from < to) {
        int64_t n = 0;
        const unsigned char* bytes =
            bytes_at(from, to - from < CHUNK ? to - from : CHUNK, chunk, n);
        if (n <= 0)
            return false;
        if (bytes == chunk)
            std::memset(chunk + n, 0, 16);
        int64_t after = -1;
        lines += count_line_ends(bytes, n, after);
        if (after >= 0)
            after_last = from + after;
        from += n;
    }
    return true;
}

// Count line ends from the checkpoint up to `offset`, from the bytes the reader
// holds or read from the document at their offset, leaving the reader where it is.
void advance_checkpoint(int64_t offset)
{
    while (line_checkpoint.offset < offset) {
        // The reader usually still holds these bytes: they are counted there.
        int64_t want = offset - line_checkpoint.offset;
        const unsigned char* held = nullptr;
        if (buffered_bytes(line_checkpoint.offset, &held) >= want) {
            int64_t after_last = -1;
            line_checkpoint.line += count_line_ends(held, want, after_last);
            if (after_last >= 0)
                line_checkpoint.line_start = line_checkpoint.offset + after_last;
            line_checkpoint.offset = offset;
            keep_anchor();
            return;
        }
        int64_t take = want < 65536 ? want : 65536;
        uint64_t lines = 0;
        int64_t after_last = -1;
        if (!read_line_ends(line_checkpoint.offset, line_checkpoint.offset + take, lines,
                            after_last))
            return;
        line_checkpoint.line += lines;
        if (after_last >= 0)
            line_checkpoint.line_start = after_last;
        line_checkpoint.offset += take;
        keep_anchor();
    }
}

// The offset at which the line holding `offset` begins, read back from it; false
// when it lies further back than NEAR_BACK or the bytes cannot be read.
bool find_line_start(int64_t offset, int64_t& line_start)
{
    unsigned char chunk[4096];
    int64_t to = offset;
    while (to > 0 && offset - to < NEAR_BACK) {
        int64_t from =
            to >= static_cast<int64_t>(sizeof chunk) ? to - static_cast<int64_t>(sizeof chunk) : 0;
        int64_t n = 0;
        const unsigned char* bytes = bytes_at(from, to - from, chunk, n);
        if (n != to - from)
            return false;
        if (const void* end = memrchr(bytes, '\n', static_cast<size_t>(n))) {
            line_start = from + (static_cast<const unsigned char*>(end) - bytes) + 1;
            return true;
        }
        to = from;
    }
    line_start = 0;
    return to == 0;
}

// Count forward to offset from the last anchor at or before it.
void count_from_anchor(int64_t offset)
{
    const LineAnchors& a = line_anchors;
    int i = a.count - 1;
    while (i >= 0 && a.at[i].offset > offset)
        --i;
    line_checkpoint = i >= 0 ? a.at[i] : LineCheckpoint{0, 1, 0};
    advance_checkpoint(offset);
}

// Forward to offset, from an anchor when one lies between the checkpoint and it
// (after a place counted far back).
void move_checkpoint_on(int64_t offset)
{
    const LineAnchors& a = line_anchors;
    if (a.count > 0 && a.at[a.count - 1].offset > line_checkpoint.offset &&
        offset - line_checkpoint.offset > NEAR_BACK) {
        count_from_anchor(offset);
        return;
    }
    advance_checkpoint(offset);
}

// The checkpoint moved back to `offset`, which lies before it: the line ends
// between the two taken off when it is near, else counted on from an anchor.
void retreat_checkpoint(int64_t offset)
{
    if (offset >= line_checkpoint.line_start) {
        line_checkpoint.offset = offset;
        return;
    }
    uint64_t lines = 0;
    int64_t after_last = -1;
    int64_t line_start = 0;
    if (line_checkpoint.offset - offset > NEAR_BACK ||
        !read_line_ends(offset, line_checkpoint.offset, lines, after_last) ||
        !find_line_start(offset, line_start)) {
        count_from_anchor(offset);
        return;
    }
    line_checkpoint = LineCheckpoint{offset, line_checkpoint.line - lines, line_start};
}

// The characters from the line's start to the checkpoint, counted on from the
// last count on the same line.
int64_t checkpoint_chars()
{
    CharCheckpoint& c = char_checkpoint;
    if (c.line_start != line_checkpoint.line_start || c.offset > line_checkpoint.offset)
        c = CharCheckpoint{line_checkpoint.line_start, line_checkpoint.line_start, 0};
    unsigned char chunk[4096];
    while (c.offset < line_checkpoint.offset) {
        int64_t want = line_checkpoint.offset - c.offset;
        int64_t n = 0;
        const unsigned char* bytes = bytes_at(
            c.offset,
            want < static_cast<int64_t>(sizeof chunk) ? want : static_cast<int64_t>(sizeof chunk),
            chunk, n);
        if (n <= 0)
            break;
        for (int64_t i = 0; i < n; ++i)
            c.chars += (bytes[i] & 0xC0) != 0x80;
        c.offset += n;
    }
    return c.chars + 1;
}

// The place of a byte: the checkpoint moved to it.
TextPlace place_of(int64_t offset, bool with_chars)
{
    if (offset < line_checkpoint.offset)
        retreat_checkpoint(offset);
    else
        move_checkpoint_on(offset);
    TextPlace place{line_checkpoint.line, line_checkpoint.offset - line_checkpoint.line_start + 1,
                    0};
    if (with_chars)
        place.char_column = checkpoint_chars();
    return place;
}

}  // namespace

ProblemPlace locate_current_problem(bool whole)
{
    ProblemPlace place{};
    place.range = current_problem_range();
    if (place.range.length <= 0)
        return place;
    if (!document_is_open()) {
        const LocatedAhead& a = located_ahead;
        for (int i = 0; i < a.count; ++i) {
            if (a.ranges[i].offset == place.range.offset) {
                place.known = true;
                place.start = a.starts[i];
                place.end = a.ends[i];
            }
        }
        return place;
    }
    place.known = true;
    place.start = place_of(place.range.offset, whole);
    if (whole)
        place.end = place_of(place.range.offset + place.range.length, true);
    return place;
}

void locate_before_close(const ByteRange* ranges, int count)
{
    LocatedAhead& a = located_ahead;
    for (int i = 0; i < count && a.count < LOCATED_MAX; ++i) {
        if (ranges[i].length <= 0)
            continue;
        a.ranges[a.count] = ranges[i];
        a.starts[a.count] = place_of(ranges[i].offset, true);
        a.ends[a.count] = place_of(ranges[i].offset + ranges[i].length, true);
        ++a.count;
    }
}

bool count_lines_between(int64_t from, int64_t to, uint64_t& lines)
{
    int64_t after_last = -1;
    return read_line_ends(from, to, lines, after_last);
}

void start_lines_at(int64_t offset, uint64_t line)
{
    line_checkpoint = LineCheckpoint{offset, line, offset};
    char_checkpoint = CharCheckpoint{offset, offset, 0};
    line_anchors.at[0] = line_checkpoint;
    line_anchors.count = 1;
}

void add_line_start(int64_t offset, uint64_t line)
{
    LineAnchors& a = line_anchors;
    if (a.count < ANCHORS_MAX && (a.count == 0 || a.at[a.count - 1].offset < offset))
        a.at[a.count++] = LineCheckpoint{offset, line, offset};
}

void reset_problem_places()
{
    line_checkpoint = LineCheckpoint{0, 1, 0};
    char_checkpoint = CharCheckpoint{0, 0, 0};
    located_ahead.count = 0;
    line_anchors.count = 0;
    line_anchors.spacing = ANCHOR_SPACING;
}
