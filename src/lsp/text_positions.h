// Places in a document's text as the protocol gives them: a line and a count of
// UTF-16 code units into it, against byte offsets into the UTF-8 text. A line
// ends at LF, CR LF or a lone CR.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TextPosition {
    int64_t line;
    int64_t character;  // UTF-16 code units from the start of the line
};

// The byte offset at which each line starts; the first is 0.
struct LineIndex {
    std::vector<int64_t> starts;
};

// A place whose position is known, from which the next can be counted on.
struct PositionCursor {
    int64_t offset = 0;
    TextPosition position{0, 0};
};

void index_lines(const std::string& text, LineIndex& index);
// The position of a byte offset (clamped to the text).
TextPosition position_of_offset(const std::string& text, const LineIndex& index, int64_t offset);
// The same, counted on from the cursor when the offset lies after it on its line
// (the problems of a check come nearly in order), and the cursor moved there.
TextPosition next_position(const std::string& text, const LineIndex& index, PositionCursor& cursor,
                           int64_t offset);
// The byte offset of a position: a line past the last gives the end of the text,
// a character past the line's end gives the line's end.
int64_t offset_of_position(const std::string& text, const LineIndex& index, TextPosition position);
// The offset just before the line end of the line that starts at start.
int64_t line_content_end(const std::string& text, int64_t start);
