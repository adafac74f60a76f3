// HTML read as prose: a small scanner of tags, comments and character
// references. It does not build a tree: prose is the text outside tags, except
// inside the elements whose content is code, and the tags of block elements end
// the sentence before them. Whatever the bytes, it ends with a map: a tag left
// open runs to the end of the document, a stray "<" is text.
#include <cstring>

#include "markup/character_references.h"
#include "markup/markup_map.h"

namespace {

// What the numeric references 0x80 to 0x9F stand for: the characters of
// Windows-1252 at those places, as browsers read them (0 where it has none).
constexpr char32_t WINDOWS_1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// The content of these is never parsed for tags: it runs to the element's end tag.
constexpr const char* RAW_TEXT_ELEMENTS[] = {"script", "style", "textarea"};

// Elements whose content is code, not prose. "pre" is a block; the others are
// inline, and a block's end tag closes them as an HTML parser does.
constexpr const char* CODE_ELEMENTS[] = {"pre", "code", "kbd", "samp", "var"};
constexpr int CODE_ELEMENT_COUNT = sizeof CODE_ELEMENTS / sizeof CODE_ELEMENTS[0];
constexpr int PRE_ELEMENT = 0;

// The tags that end the sentence before them, opening or closing.
constexpr const char* BLOCK_ELEMENTS[] = {
    "address", "article", "aside",  "blockquote", "body",     "caption",    "dd",      "details",
    "dialog",  "div",     "dl",     "dt",         "fieldset", "figcaption", "figure",  "footer",
    "form",    "h1",      "h2",     "h3",         "h4",       "h5",         "h6",      "head",
    "header",  "hgroup",  "hr",     "html",       "legend",   "li",         "main",    "menu",
    "nav",     "ol",      "option", "p",          "pre",      "section",    "summary", "table",
    "tbody",   "td",      "tfoot",  "th",         "thead",    "title",      "tr",      "ul",
};

constexpr int TAG_NAME_MAX = 16;

struct Tag {
    char name[TAG_NAME_MAX + 1];  // lower case; empty when longer than the room
    bool closing;                 // "</name"
    bool self_closing;            // ends with "/>"
    int64_t end;                  // just after its ">", or the document's end
};

struct Scanner {
    const unsigned char* bytes;
    int64_t length;
    MarkupMap* map;
    int code_open[CODE_ELEMENT_COUNT];  // open elements of each kind of code
    int64_t prose_begin;                // where the prose being gathered began, or -1
};

bool is_ascii_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

template <std::size_t N>
int index_of(const char* name, const char* const (&names)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (std::strcmp(names[i], name) == 0)
            return static_cast<int>(i);
    return -1;
}

bool in_code(const Scanner& s)
{
    for (int count : s.code_open)
        if (count > 0)
            return true;
    return false;
}

// The first place from `from` on where `needle` stands, or the document's end.
int64_t find(const Scanner& s, int64_t from, const char* needle)
{
    std::size_t n = std::strlen(needle);
    for (int64_t at = from; at + static_cast<int64_t>(n) <= s.length; ++at)
        if (std::memcmp(s.bytes + at, needle, n) == 0)
            return at;
    return s.length;
}

void end_prose(Scanner& s, int64_t at)
{
    if (s.prose_begin >= 0 && at > s.prose_begin)
        s.map->prose.push_back(ByteSpan{s.prose_begin, at});
    s.prose_begin = -1;
}

void add_block_end(Scanner& s, int64_t at)
{
    std::vector<int64_t>& ends = s.map->block_ends;
    if (ends.empty() || ends.back() != at)
        ends.push_back(at);
}

// The name at `at`, lower-cased, and the place after it.
int64_t read_tag_name(const Scanner& s, int64_t at, char (&name)[TAG_NAME_MAX + 1])
{
    int length = 0;
    while (at < s.length && !is_blank(s.bytes[at]) && s.bytes[at] != '>' && s.bytes[at] != '/') {
        if (length <= TAG_NAME_MAX)
            name[length] =
                static_cast<char>(s.bytes[at] | (is_ascii_letter(s.bytes[at]) ? 0x20 : 0));
        ++length;
        ++at;
    }
    name[length <= TAG_NAME_MAX ? length : 0] = '\0';
    return at;
}

// A tag's attributes up to its ">", with quoted values read whole (they may hold ">").
Tag read_tag(const Scanner& s, int64_t at)
{
    Tag tag{};
    tag.closing = s.bytes[at + 1] == '/';
    at = read_tag_name(s, at + (tag.closing ? 2 : 1), tag.name);
    while (at < s.length) {
        unsigned char c = s.bytes[at];
        if (c == '>') {
            tag.self_closing = s.bytes[at - 1] == '/';
            tag.end = at + 1;
            return tag;
        }
        if ((c == '"' || c == '\'') && !tag.closing) {
            const void* close =
                std::memchr(s.bytes + at + 1, c, static_cast<std::size_t>(s.length - at - 1));
            at = close != nullptr ? static_cast<const unsigned char*>(close) - s.bytes + 1
                                  : s.length;
            continue;
        }
        ++at;
    }
    tag.end = s.length;
    return tag;
}

// Whether `at` ends the raw text of element `name`: "</name" then a blank, "/" or ">".
bool ends_raw_text(const Scanner& s, int64_t at, const char* name)
{
    std::size_t n = std::strlen(name);
    if (at + 2 + static_cast<int64_t>(n) >= s.length || s.bytes[at] != '<' ||
        s.bytes[at + 1] != '/')
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if ((s.bytes[at + 2 + static_cast<int64_t>(i)] | 0x20) != name[i])
            return false;
    unsigned char after = s.bytes[at + 2 + static_cast<int64_t>(n)];
    return is_blank(after) || after == '/' || after == '>';
}

int64_t raw_text_end(const Scanner& s, int64_t at, const char* name)
{
    for (; at < s.length; ++at)
        if (s.bytes[at] == '<' && ends_raw_text(s, at, name))
            return at;
    return s.length;
}

void count_code_tag(Scanner& s, const Tag& tag, bool block)
{
    int code = index_of(tag.name, CODE_ELEMENTS);
    if (!tag.closing) {
        if (code >= 0 && !tag.self_closing)
            ++s.code_open[code];
        return;
    }
    if (code >= 0 && s.code_open[code] > 0)
        --s.code_open[code];
    // A block's end closes the inline code left open in it; "pre" stays for its own end tag.
    if (block)
        for (int i = 0; i < CODE_ELEMENT_COUNT; ++i)
            if (i != PRE_ELEMENT)
                s.code_open[i] = 0;
}

// The markup that begins with "<" at `at`, and the place after it; `at` itself
// when the "<" begins no markup and is text.
int64_t take_markup(Scanner& s, int64_t at)
{
    const unsigned char* b = s.bytes + at;
    int64_t left = s.length - at;
    if (left >= 4 && std::memcmp(b, "<!--", 4) == 0) {
        // "<!-->" and "<!--->" are whole comments too.
        int64_t close = left >= 5 && b[4] == '>'                  ? at + 2
                        : left >= 6 && b[4] == '-' && b[5] == '>' ? at + 3
                                                                  : find(s, at + 4, "-->");
        int64_t end = close < s.length ? close + 3 : s.length;
        s.map->comments.push_back(ByteSpan{at, end});
        return end;
    }
    if (left >= 2 && (b[1] == '!' || b[1] == '?')) {
        const void* close = std::memchr(b, '>', static_cast<std::size_t>(left));
        return close != nullptr ? static_cast<const unsigned char*>(close) - s.bytes + 1 : s.length;
    }
    bool closing = left >= 2 && b[1] == '/';
    if (left < 2 + closing || !is_ascii_letter(b[1 + closing]))
        return at;
    Tag tag = read_tag(s, at);
    bool block = index_of(tag.name, BLOCK_ELEMENTS) >= 0;
    if (block)
        add_block_end(s, at);
    count_code_tag(s, tag, block);
    if (!tag.closing && !tag.self_closing && index_of(tag.name, RAW_TEXT_ELEMENTS) >= 0)
        return raw_text_end(s, tag.end, tag.name);
    return tag.end;
}

char32_t checked_code(uint64_t code)
{
    if (code >= 0x80 && code <= 0x9F && WINDOWS_1252_HIGH[code - 0x80] != 0)
        return WINDOWS_1252_HIGH[code - 0x80];
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return REPLACEMENT_CHARACTER;
    return static_cast<char32_t>(code);
}

// "&#8217;", "&#x2019;" (the ";" may be missing): its end and character, or end 0.
CharacterReference numeric_reference(const Scanner& s, int64_t at)
{
    int64_t i = at + 2;
    bool hex = i < s.length && (s.bytes[i] | 0x20) == 'x';
    i += hex;
    uint64_t code = 0;
    int64_t digits_begin = i;
    for (; i < s.length; ++i) {
        unsigned char c = s.bytes[i];
        int digit = is_ascii_digit(c)                               ? c - '0'
                    : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                    : -1;
        if (digit < 0)
            break;
        if (code <= 0x10FFFF)
            code = code * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    }
    if (i == digits_begin)
        return CharacterReference{at, 0, 0};
    if (i < s.length && s.bytes[i] == ';')
        ++i;
    return CharacterReference{at, i, checked_code(code)};
}

// "&rsquo;": its end and character, or end 0 for a name HTML does not know.
CharacterReference named_reference(const Scanner& s, int64_t at)
{
    constexpr int NAME_MAX = 32;
    int length = 0;
    int64_t i = at + 1;
    while (i < s.length && length < NAME_MAX &&
           (is_ascii_letter(s.bytes[i]) || is_ascii_digit(s.bytes[i]))) {
        ++length;
        ++i;
    }
    if (length == 0 || i >= s.length || s.bytes[i] != ';')
        return CharacterReference{at, 0, 0};
    char32_t code = character_of_reference(s.bytes + at, i + 1 - at);
    if (code == 0)
        return CharacterReference{at, 0, 0};
    return CharacterReference{at, i + 1, code};
}

// The reference at the "&" at `at` is recorded; returns the place after it, or
// just after the "&" when it begins no reference.
int64_t take_reference(Scanner& s, int64_t at)
{
    bool numeric = at + 1 < s.length && s.bytes[at + 1] == '#';
    CharacterReference reference = numeric ? numeric_reference(s, at) : named_reference(s, at);
    if (reference.end == 0)
        return at + 1;
    s.map->references.push_back(reference);
    return reference.end;
}

}  // namespace

void find_html_markup(const unsigned char* bytes, int64_t length, MarkupMap& map)
{
    map = MarkupMap{};
    Scanner s{bytes, length, &map, {}, -1};
    int64_t at = 0;
    while (at < length) {
        if (bytes[at] == '<') {
            int64_t end = take_markup(s, at);
            if (end > at) {
                end_prose(s, at);
                at = end;
                continue;
            }
        }
        if (in_code(s)) {
            end_prose(s, at);
            ++at;
            continue;
        }
        if (s.prose_begin < 0)
            s.prose_begin = at;
        at = bytes[at] == '&' ? take_reference(s, at) : at + 1;
    }
    end_prose(s, length);
}
