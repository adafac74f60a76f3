// The map of a Markdown document, from md4c's callbacks (CommonMark with the
// tables, task lists, strikethrough, permissive autolinks and math spans of
// the common dialects) and the front matter at its top, which md4c does not
// know. md4c hands text as pointers into the input: offsets are text - document.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <md4c.h>
#include <string>

#include "markup/character_references.h"
#include "markup/markup_map.h"

namespace {

constexpr unsigned MARKDOWN_FLAGS = MD_FLAG_TABLES | MD_FLAG_TASKLISTS | MD_FLAG_STRIKETHROUGH |
                                    MD_FLAG_PERMISSIVEAUTOLINKS | MD_FLAG_LATEXMATHSPANS;

using ParseFunction = decltype(&md_parse);

// md4c is opened by the first Markdown document, not linked: a run on plain
// text or HTML neither maps nor binds it when it starts.
struct Md4cLibrary {
    bool tried;
    ParseFunction parse;  // null when it cannot be opened
};

Md4cLibrary md4c;

ParseFunction md4c_parse()
{
    if (md4c.tried)
        return md4c.parse;
    md4c.tried = true;
    void* library = dlopen(TAVREL_MD4C_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr)
        md4c.parse = reinterpret_cast<ParseFunction>(dlsym(library, "md_parse"));
    if (md4c.parse == nullptr) {
        const char* why = dlerror();
        std::fprintf(stderr, "tavrel: cannot load md4c (%s): Markdown is read as plain text\n",
                     why != nullptr ? why : TAVREL_MD4C_SONAME " has no md_parse");
    }
    return md4c.parse;
}

// What the callbacks keep while md4c walks the document.
struct MarkdownWalk {
    const unsigned char* document;
    int64_t length;
    MarkupMap* map;
    int64_t text_end;        // just after the last text of any kind
    int link_depth;          // links open
    size_t link_prose;       // prose spans before the outermost open link
    size_t link_references;  // references before it
    std::string link_href;   // its destination (md4c's copy lasts only the call)
    int64_t link_text_begin;
    int64_t link_text_end;
    bool link_text_whole;  // its text so far is one run of plain text
};

bool inside(const MarkdownWalk& w, const MD_CHAR* text, MD_SIZE size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    return p >= w.document && p + size <= w.document + w.length && size > 0;
}

void add_prose(MarkdownWalk& w, int64_t begin, int64_t end)
{
    std::vector<ByteSpan>& prose = w.map->prose;
    // The text of a link stays apart from the text before it: an autolink's is dropped.
    bool joins = w.link_depth == 0 || prose.size() > w.link_prose;
    if (joins && !prose.empty() && prose.back().end == begin)
        prose.back().end = end;
    else
        prose.push_back({begin, end});
}

void add_block_end(MarkdownWalk& w)
{
    std::vector<int64_t>& ends = w.map->block_ends;
    if (ends.empty() || ends.back() < w.text_end)
        ends.push_back(w.text_end);
}

// The "<!--" of inline or block HTML, each with its whole comment (to the end
// of the document when it is never closed).
void find_comments(MarkdownWalk& w, int64_t begin, int64_t end)
{
    std::vector<ByteSpan>& comments = w.map->comments;
    int64_t from = begin;
    if (!comments.empty() && comments.back().end > from)
        from = comments.back().end;
    static constexpr char OPEN[] = "<!--";
    static constexpr char CLOSE[] = "-->";
    while (from + 4 <= end) {
        const void* found = memmem(w.document + from, static_cast<size_t>(end - from), OPEN, 4);
        if (found == nullptr)
            return;
        int64_t start = static_cast<const unsigned char*>(found) - w.document;
        const void* close =
            memmem(w.document + start + 4, static_cast<size_t>(w.length - start - 4), CLOSE, 3);
        int64_t stop =
            close != nullptr ? static_cast<const unsigned char*>(close) - w.document + 3 : w.length;
        comments.push_back({start, stop});
        from = stop;
    }
}

int enter_block(MD_BLOCKTYPE, void*, void* userdata)
{
    add_block_end(*static_cast<MarkdownWalk*>(userdata));
    return 0;
}

int leave_block(MD_BLOCKTYPE, void*, void* userdata)
{
    add_block_end(*static_cast<MarkdownWalk*>(userdata));
    return 0;
}

int enter_span(MD_SPANTYPE type, void* detail, void* userdata)
{
    MarkdownWalk& w = *static_cast<MarkdownWalk*>(userdata);
    if (type != MD_SPAN_A || w.link_depth++ > 0)
        return 0;
    w.link_prose = w.map->prose.size();
    w.link_references = w.map->references.size();
    const MD_ATTRIBUTE& href = static_cast<MD_SPAN_A_DETAIL*>(detail)->href;
    w.link_href.assign(href.text, href.size);
    w.link_text_begin = -1;
    w.link_text_end = -1;
    w.link_text_whole = true;
    return 0;
}

// An autolink (<https://...>, a bare URL or address): the link's text is its
// destination, or its end ("www.x.org" for "http://www.x.org", an address
// for "mailto:" and the address).
bool is_autolink(const MarkdownWalk& w)
{
    if (!w.link_text_whole || w.link_text_begin < 0)
        return false;
    int64_t size = w.link_text_end - w.link_text_begin;
    int64_t href = static_cast<int64_t>(w.link_href.size());
    return size > 0 && size <= href &&
           std::memcmp(w.link_href.data() + href - size, w.document + w.link_text_begin,
                       static_cast<size_t>(size)) == 0;
}

int leave_span(MD_SPANTYPE type, void*, void* userdata)
{
    MarkdownWalk& w = *static_cast<MarkdownWalk*>(userdata);
    if (type != MD_SPAN_A || --w.link_depth > 0)
        return 0;
    if (is_autolink(w)) {
        w.map->prose.resize(w.link_prose);
        w.map->references.resize(w.link_references);
    }
    return 0;
}

// The link's text so far: one run of plain text, or more.
void note_link_text(MarkdownWalk& w, MD_TEXTTYPE type, int64_t begin, int64_t end)
{
    if (w.link_depth == 0)
        return;
    if (type != MD_TEXT_NORMAL || (w.link_text_end >= 0 && w.link_text_end != begin))
        w.link_text_whole = false;
    if (w.link_text_begin < 0)
        w.link_text_begin = begin;
    w.link_text_end = end;
}

int text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* userdata)
{
    MarkdownWalk& w = *static_cast<MarkdownWalk*>(userdata);
    // Line breaks and the NUL character come as md4c's own strings.
    if (!inside(w, text, size))
        return 0;
    int64_t begin = reinterpret_cast<const unsigned char*>(text) - w.document;
    int64_t end = begin + size;
    w.text_end = end;
    note_link_text(w, type, begin, end);
    switch (type) {
    case MD_TEXT_NORMAL: add_prose(w, begin, end); break;
    case MD_TEXT_ENTITY: {
        char32_t code = character_of_reference(w.document + begin, size);
        add_prose(w, begin, end);
        if (code != 0)
            w.map->references.push_back({begin, end, code});
        break;
    }
    case MD_TEXT_HTML: find_comments(w, begin, end); break;
    default: break;  // code, math
    }
    return 0;
}

// The line after the one that starts at i: its start, or length.
int64_t next_line(const unsigned char* bytes, int64_t length, int64_t i)
{
    const void* newline = std::memchr(bytes + i, '\n', static_cast<size_t>(length - i));
    return newline != nullptr ? static_cast<const unsigned char*>(newline) - bytes + 1 : length;
}

// The line from i to next is exactly mark (three characters), trailing blanks
// and a carriage return allowed.
bool line_is(const unsigned char* bytes, int64_t i, int64_t next, const char* mark)
{
    if (next - i < 3 || std::memcmp(bytes + i, mark, 3) != 0)
        return false;
    for (int64_t j = i + 3; j < next; ++j) {
        unsigned char c = bytes[j];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

// The end of the front matter at the top: YAML between "---" lines (or "---"
// and "..."), TOML between "+++" lines. 0 when the document has none, or when
// its first line opens one that no line closes.
int64_t front_matter_end(const unsigned char* bytes, int64_t length)
{
    int64_t first = next_line(bytes, length, 0);
    const char* close = line_is(bytes, 0, first, "---")   ? "---"
                        : line_is(bytes, 0, first, "+++") ? "+++"
                                                          : nullptr;
    if (close == nullptr || first >= length)
        return 0;
    for (int64_t i = first; i < length;) {
        int64_t next = next_line(bytes, length, i);
        if (line_is(bytes, i, next, close) || (close[0] == '-' && line_is(bytes, i, next, "...")))
            return next;
        i = next;
    }
    return 0;
}

}  // namespace

void find_markdown_markup(const unsigned char* bytes, int64_t length, MarkupMap& map)
{
    map = MarkupMap{};
    if (length <= 0)
        return;
    ParseFunction parse = md4c_parse();
    if (parse == nullptr) {
        map.prose.push_back({0, length});
        return;
    }
    int64_t start = front_matter_end(bytes, length);
    MarkdownWalk walk{};
    walk.document = bytes;
    walk.length = length;
    walk.map = &map;
    walk.text_end = start;
    MD_PARSER parser{};
    parser.flags = MARKDOWN_FLAGS;
    parser.enter_block = enter_block;
    parser.leave_block = leave_block;
    parser.enter_span = enter_span;
    parser.leave_span = leave_span;
    parser.text = text;
    // md4c takes sizes of 32 bits: a larger document is parsed in parts that
    // end at a blank line (a block's end), the last part whole.
    int64_t at = start;
    while (at < length) {
        int64_t part = length - at;
        constexpr int64_t PART_MAX = 0x7FFFFFFF;
        if (part > PART_MAX) {
            part = PART_MAX;
            const unsigned char* p = bytes + at;
            const unsigned char* blank = static_cast<const unsigned char*>(
                memmem(p + part / 2, static_cast<size_t>(part - part / 2 - 1), "\n\n", 2));
            if (blank != nullptr)
                part = blank - p + 2;
        }
        parse(reinterpret_cast<const MD_CHAR*>(bytes + at), static_cast<MD_SIZE>(part), &parser,
              &walk);
        at += part;
    }
}
