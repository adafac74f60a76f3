// The one-line problems of -l: the line and column of a problem's first word,
// counted on from where the last one was found, and the line itself.
#include <cstring>

#include "base/bits.h"
#include "base/simd.h"
#include "report/report_file.h"
#include "report/report_internal.h"
#include "text/problem_words.h"

LineCheckpoint line_checkpoint{0, 1, 0};

namespace {

// The decimal digits of n into out (room for 20); returns how many.
size_t format_decimal(uint64_t n, char* out)
{
    char digits[20];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    for (size_t i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    return count;
}

// The line ends among the first count bytes, and in after_last the index just
// after the last of them (left as it is when there is none). Sixty-four bytes
// at a time where the bytes can be read 64 past count, as the reader's can:
// between two problems stand a line end or two, at no place a processor could
// predict.
uint64_t count_line_ends(const unsigned char* bytes, int64_t count, int64_t& after_last)
{
    uint64_t lines = 0;
    for (int64_t i = 0; i < count; i += 64) {
        uint64_t ends = 0;  // bit j: bytes[i + j] ends a line
#pragma GCC unroll 4
        for (int part = 0; part < 64; part += 16)
            ends |= uint64_t{equal_mask(load16(bytes + i + part), '\n')} << part;
        int64_t left = count - i < 64 ? count - i : 64;  // bytes of the block to count
        ends &= ~uint64_t{0} >> (64 - left);
        lines += static_cast<uint64_t>(bit_count(ends));
        // Just past the highest end, if any: selected with a mask, not branched on.
        int64_t after = i + 64 - __builtin_clzll(ends | 1);
        int64_t found = -static_cast<int64_t>(ends != 0);
        after_last = (after & found) | (after_last & ~found);
    }
    return lines;
}

// Count line ends from the checkpoint up to `offset`, from the bytes the reader
// holds or read from the document at their offset, leaving the reader where it is.
void advance_checkpoint(int64_t offset)
{
    if (offset < line_checkpoint.offset)
        line_checkpoint = LineCheckpoint{0, 1, 0};
    if (!document_is_open())
        return;
    unsigned char chunk[4096];
    while (line_checkpoint.offset < offset) {
        // The reader usually still holds these bytes: count them there.
        const unsigned char* held = nullptr;
        int64_t available = buffered_bytes(line_checkpoint.offset, &held);
        if (available > 0) {
            int64_t take = available < offset - line_checkpoint.offset
                               ? available
                               : offset - line_checkpoint.offset;
            int64_t after_last = -1;
            line_checkpoint.line += count_line_ends(held, take, after_last);
            if (after_last >= 0)
                line_checkpoint.line_start = line_checkpoint.offset + after_last;
            line_checkpoint.offset += take;
            continue;
        }
        int64_t want = offset - line_checkpoint.offset;
        size_t size =
            want < static_cast<int64_t>(sizeof chunk) ? static_cast<size_t>(want) : sizeof chunk;
        int64_t n = read_document_at(line_checkpoint.offset, chunk, static_cast<int64_t>(size));
        if (n <= 0)
            return;
        const unsigned char* p = chunk;
        const unsigned char* end = chunk + n;
        while ((
            p = static_cast<const unsigned char*>(memchr(p, '\n', static_cast<size_t>(end - p))))) {
            ++line_checkpoint.line;
            ++p;
            line_checkpoint.line_start = line_checkpoint.offset + (p - chunk);
        }
        line_checkpoint.offset += n;
    }
}

}  // namespace

void write_problem_line(const char* problem, const char* description, const char* suggestion)
{
    LinePart parts[10];
    int count = 0;
    auto add = [&](const char* text, size_t length) { parts[count++] = LinePart{text, length}; };
    const char* name = document_name();
    add(name, strlen(name));
    char place[64];
    if (problem_words.count > 0) {
        advance_checkpoint(problem_words.words[0].start);
        size_t length = 0;
        place[length++] = ':';
        length += format_decimal(line_checkpoint.line, place + length);
        place[length++] = ':';
        int64_t column = line_checkpoint.offset - line_checkpoint.line_start + 1;
        length += format_decimal(static_cast<uint64_t>(column), place + length);
        add(place, length);
    }
    add(": ", 2);
    add(description, strlen(description));
    add(": ", 2);
    add(suggestion, strlen(suggestion));
    if (problem_words.count > 0) {
        size_t length = strlen(problem);
        if (length > 0 && problem[length - 1] == ' ')
            --length;
        add(" [", 2);
        add(problem, length);
        add("]", 1);
    }
    add("\n", 1);
    if (!stdout_parts(parts, count))
        show_stdout_alert_once();
}

bool output_problem_line(const char* problem, const char* description, const char* suggestion,
                         bool&)
{
    write_problem_line(problem, description, suggestion);
    return true;
}
