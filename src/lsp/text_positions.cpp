// Byte offsets and the protocol's line and UTF-16 positions. Every character is
// decoded by utf8proc; a byte that begins no valid character counts as one unit,
// as the replacement character an editor shows for it would.
#include "lsp/text_positions.h"

#include <algorithm>
#include <utf8proc.h>

namespace {

// The bytes of the character at offset (at least 1) and its UTF-16 units.
void next_character(const std::string& text, int64_t offset, int64_t limit, int64_t& bytes,
                    int64_t& units)
{
    utf8proc_int32_t code = 0;
    auto* at = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset);
    utf8proc_ssize_t n = utf8proc_iterate(at, limit - offset, &code);
    if (n <= 0) {
        bytes = 1;
        units = 1;
        return;
    }
    bytes = n;
    units = code >= 0x10000 ? 2 : 1;
}

}  // namespace

void index_lines(const std::string& text, LineIndex& index)
{
    index.starts.clear();
    index.starts.push_back(0);
    int64_t length = static_cast<int64_t>(text.size());
    for (int64_t i = 0; i < length; ++i) {
        char c = text[static_cast<std::size_t>(i)];
        if (c == '\n' ||
            (c == '\r' && (i + 1 == length || text[static_cast<std::size_t>(i + 1)] != '\n')))
            index.starts.push_back(i + 1);
    }
}

int64_t line_content_end(const std::string& text, int64_t start)
{
    int64_t length = static_cast<int64_t>(text.size());
    int64_t i = start;
    while (i < length && text[static_cast<std::size_t>(i)] != '\n' &&
           text[static_cast<std::size_t>(i)] != '\r')
        ++i;
    return i;
}

TextPosition position_of_offset(const std::string& text, const LineIndex& index, int64_t offset)
{
    PositionCursor cursor;
    return next_position(text, index, cursor, offset);
}

TextPosition next_position(const std::string& text, const LineIndex& index, PositionCursor& cursor,
                           int64_t offset)
{
    offset = std::clamp<int64_t>(offset, 0, static_cast<int64_t>(text.size()));
    std::size_t next_line = static_cast<std::size_t>(cursor.position.line) + 1;
    bool on_cursor_line = offset >= cursor.offset &&
                          (next_line >= index.starts.size() || offset < index.starts[next_line]);
    if (!on_cursor_line) {
        auto after = std::upper_bound(index.starts.begin(), index.starts.end(), offset);
        int64_t line = after - index.starts.begin() - 1;
        cursor =
            PositionCursor{index.starts[static_cast<std::size_t>(line)], TextPosition{line, 0}};
    }
    int64_t at = cursor.offset;
    int64_t character = cursor.position.character;
    const char* bytes = text.data();
    while (at < offset) {
        // ASCII, most of every line, needs no decoding.
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            ++character;
            continue;
        }
        int64_t length = 0;
        int64_t units = 0;
        next_character(text, at, static_cast<int64_t>(text.size()), length, units);
        at += length;
        character += units;
    }
    cursor.offset = at;
    cursor.position.character = character;
    return cursor.position;
}

int64_t offset_of_position(const std::string& text, const LineIndex& index, TextPosition position)
{
    if (position.line < 0)
        return 0;
    if (position.line >= static_cast<int64_t>(index.starts.size()))
        return static_cast<int64_t>(text.size());
    int64_t at = index.starts[static_cast<std::size_t>(position.line)];
    int64_t end = line_content_end(text, at);
    int64_t character = 0;
    while (at < end) {
        int64_t bytes = 0;
        int64_t units = 0;
        next_character(text, at, end, bytes, units);
        // A position inside a surrogate pair stands before its character.
        if (character + units > position.character)
            break;
        at += bytes;
        character += units;
    }
    return at;
}
