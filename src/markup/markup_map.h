// What a parser of markup finds in a document, in the file's own byte offsets:
// the stretches that are prose, the character references among them, the
// comments of the markup, and the ends of blocks. The check reads the prose
// only; positions stay the file's.
#pragma once
#include <cstdint>
#include <vector>

// The bytes from begin up to, not including, end.
struct ByteSpan {
    int64_t begin;
    int64_t end;
};

// "&rsquo;", "&#8217;" and the like: the bytes from begin to end stand for one character.
struct CharacterReference {
    int64_t begin;
    int64_t end;
    char32_t code;
};

struct MarkupMap {
    std::vector<ByteSpan> prose;                 // in order, never overlapping
    std::vector<CharacterReference> references;  // each inside a prose span, in order
    std::vector<ByteSpan> comments;              // each whole "<!-- ... -->" of the markup, in order
    std::vector<int64_t> block_ends;             // where a block ends (a sentence ends there), in order
};

enum MarkupKind : uint8_t { MARKUP_TEXT, MARKUP_MARKDOWN, MARKUP_HTML };

// The parsers: each reads the whole document and never fails; bad markup gives
// a map all the same. The map is cleared first.
void find_markdown_markup(const unsigned char* bytes, int64_t length, MarkupMap& map);
void find_html_markup(const unsigned char* bytes, int64_t length, MarkupMap& map);
