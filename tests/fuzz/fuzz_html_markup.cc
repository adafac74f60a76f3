// Fuzz target: any bytes through the HTML scanner. Whatever the markup, the map
// is well formed (spans in order, inside the document, references inside prose
// and valid characters, comments where "<!--" stands), no tag's "<" is prose,
// and the same bytes give the same map.
#include <cstring>

#include "fuzz_support.h"
#include "markup/markup_map.h"

namespace {

constexpr size_t MAX_LEN = 16384;

bool is_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Whether a "<" at `at` would begin markup by its next bytes.
bool begins_markup(const uint8_t* data, size_t size, size_t at)
{
    if (at + 1 >= size)
        return false;
    unsigned char next = data[at + 1];
    if (is_letter(next) || next == '!' || next == '?')
        return true;
    return next == '/' && at + 2 < size && is_letter(data[at + 2]);
}

void check_prose(const MarkupMap& map, const uint8_t* data, size_t size)
{
    int64_t last = 0;
    for (const ByteSpan& span : map.prose) {
        FUZZ_CHECK(last <= span.begin && span.begin < span.end);
        FUZZ_CHECK(span.end <= static_cast<int64_t>(size));
        for (int64_t at = span.begin; at < span.end; ++at)
            FUZZ_CHECK(data[at] != '<' || !begins_markup(data, size, static_cast<size_t>(at)));
        last = span.end;
    }
}

void check_references(const MarkupMap& map)
{
    std::size_t span = 0;
    int64_t last = 0;
    for (const CharacterReference& reference : map.references) {
        FUZZ_CHECK(last <= reference.begin && reference.begin < reference.end);
        while (span < map.prose.size() && map.prose[span].end <= reference.begin)
            ++span;
        FUZZ_CHECK(span < map.prose.size());
        FUZZ_CHECK(map.prose[span].begin <= reference.begin);
        FUZZ_CHECK(reference.end <= map.prose[span].end);
        FUZZ_CHECK(reference.code != 0 && reference.code <= 0x10FFFF);
        FUZZ_CHECK(reference.code < 0xD800 || reference.code > 0xDFFF);
        last = reference.end;
    }
}

void check_comments_and_blocks(const MarkupMap& map, const uint8_t* data, size_t size)
{
    int64_t last = 0;
    for (const ByteSpan& comment : map.comments) {
        FUZZ_CHECK(last <= comment.begin && comment.begin + 4 <= comment.end);
        FUZZ_CHECK(comment.end <= static_cast<int64_t>(size));
        FUZZ_CHECK(std::memcmp(data + comment.begin, "<!--", 4) == 0);
        last = comment.end;
    }
    int64_t previous = -1;
    for (int64_t end : map.block_ends) {
        FUZZ_CHECK(previous < end && end < static_cast<int64_t>(size));
        FUZZ_CHECK(data[end] == '<');
        previous = end;
    }
}

bool same_spans(const std::vector<ByteSpan>& a, const std::vector<ByteSpan>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].begin != b[i].begin || a[i].end != b[i].end)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MAX_LEN)
        return -1;
    MarkupMap map;
    find_html_markup(data, static_cast<int64_t>(size), map);
    check_prose(map, data, size);
    check_references(map);
    check_comments_and_blocks(map, data, size);
    MarkupMap again;
    find_html_markup(data, static_cast<int64_t>(size), again);
    FUZZ_CHECK(same_spans(map.prose, again.prose) && same_spans(map.comments, again.comments));
    FUZZ_CHECK(map.references.size() == again.references.size());
    FUZZ_CHECK(map.block_ends == again.block_ends);
    return 0;
}
