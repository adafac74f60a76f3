// The prose of a markup document: the parser's map applied to the bytes, the
// "tavrel off" comments, the character references, the sentence breaks, and the
// byte source over the result.
#include "markup/markup_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

#include "base/files.h"
#include "markup/character_references.h"
#include "text/document_reader.h"

constinit MarkupDocument markup_document{};

namespace {

// A reference in a run of characters longer than this is read in its place,
// the run cut there: the moves stay short whatever the document holds.
constexpr int64_t REFERENCE_RUN_MAX = 256;
constexpr int64_t READ_STEP = 1 << 20;

bool is_line_end(unsigned char c) { return c == '\n' || c == '\r'; }
bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || is_line_end(c); }

// Every byte from begin to end a blank, the line ends kept.
void blank_out(unsigned char* bytes, int64_t begin, int64_t end)
{
    for (int64_t i = begin; i < end; ++i) {
        if (!is_line_end(bytes[i]))
            bytes[i] = ' ';
    }
}

bool is_alphanumeric(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The markup from begin to end made blanks; where it holds a letter or digit
// (code, a tag, a URL), its start noted in hidden.
void blank_markup(unsigned char* bytes, int64_t begin, int64_t end, std::vector<int64_t>& hidden)
{
    bool words = false;
    for (int64_t i = begin; i < end; ++i) {
        unsigned char c = bytes[i];
        words |= is_alphanumeric(c);
        if (!is_line_end(c))
            bytes[i] = ' ';
    }
    if (words)
        hidden.push_back(begin);
}

void blank_all_but_prose(unsigned char* bytes, int64_t length, const MarkupMap& map,
                         std::vector<int64_t>& hidden)
{
    hidden.clear();
    int64_t at = 0;
    for (const ByteSpan& span : map.prose) {
        int64_t begin = span.begin < at ? at : span.begin;
        blank_markup(bytes, at, begin < length ? begin : length, hidden);
        if (span.end > at)
            at = span.end;
    }
    if (at < length)
        blank_markup(bytes, at, length, hidden);
}

enum Switch { SWITCH_NONE, SWITCH_OFF, SWITCH_ON, SWITCH_OFF_NEXT_LINE };

// What a comment says: "tavrel off", "tavrel on" or "tavrel off-next-line",
// in any case, with any blanks around and between the words.
Switch switch_of_comment(const unsigned char* bytes, const ByteSpan& comment)
{
    int64_t begin = comment.begin + 4;
    int64_t end = comment.end;
    if (end - 3 >= begin && std::memcmp(bytes + end - 3, "-->", 3) == 0)
        end -= 3;
    char words[2][16];
    int count = 0;
    for (int64_t i = begin; i < end;) {
        while (i < end && is_blank(bytes[i]))
            ++i;
        int64_t start = i;
        while (i < end && !is_blank(bytes[i]))
            ++i;
        if (i == start)
            break;
        if (count == 2 || i - start >= 16)
            return SWITCH_NONE;
        std::memcpy(words[count], bytes + start, static_cast<size_t>(i - start));
        words[count++][i - start] = '\0';
    }
    if (count != 2 || strcasecmp(words[0], "tavrel") != 0)
        return SWITCH_NONE;
    if (strcasecmp(words[1], "off") == 0)
        return SWITCH_OFF;
    if (strcasecmp(words[1], "on") == 0)
        return SWITCH_ON;
    if (strcasecmp(words[1], "off-next-line") == 0)
        return SWITCH_OFF_NEXT_LINE;
    return SWITCH_NONE;
}

// The start of the line after the one that holds offset, or length.
int64_t line_after(const unsigned char* bytes, int64_t length, int64_t offset)
{
    if (offset >= length)
        return length;
    const void* newline = std::memchr(bytes + offset, '\n', static_cast<size_t>(length - offset));
    return newline != nullptr ? static_cast<const unsigned char*>(newline) - bytes + 1 : length;
}

// Where checking is turned off: from "tavrel off" to the next "tavrel on" (to
// the end of the document when none follows), and the line after "tavrel
// off-next-line". Read from the comments before any byte is blanked.
std::vector<ByteSpan> switched_off(const unsigned char* bytes, int64_t length, const MarkupMap& map)
{
    std::vector<ByteSpan> off;
    int64_t off_from = -1;
    for (const ByteSpan& comment : map.comments) {
        Switch s = switch_of_comment(bytes, comment);
        if (s == SWITCH_OFF && off_from < 0) {
            off_from = comment.end;
        } else if (s == SWITCH_ON && off_from >= 0) {
            off.push_back({off_from, comment.begin});
            off_from = -1;
        } else if (s == SWITCH_OFF_NEXT_LINE) {
            int64_t next = line_after(bytes, length, comment.end > 0 ? comment.end - 1 : 0);
            off.push_back({next, line_after(bytes, length, next)});
        }
    }
    if (off_from >= 0)
        off.push_back({off_from, length});
    return off;
}

// The reference's reading in its place, and the rest of its run of characters
// moved up to it, the bytes freed at the run's end made blanks: "don&rsquo;t"
// reads as "don't" and six blanks, one word that starts where the file's does.
void read_reference(unsigned char* bytes, int64_t length, const CharacterReference& r)
{
    if (r.end > length || bytes[r.begin] != '&')
        return;  // turned off by a comment
    unsigned char reading[4];
    int64_t n = reference_reading(r.code, reading);
    int64_t size = r.end - r.begin;
    if (n > size)
        return;
    std::memcpy(bytes + r.begin, reading, static_cast<size_t>(n));
    int64_t run_end = r.end;
    while (run_end < length && !is_blank(bytes[run_end]) && run_end - r.end < REFERENCE_RUN_MAX)
        ++run_end;
    bool moves = !is_blank(reading[0]) && run_end - r.end < REFERENCE_RUN_MAX;
    if (!moves) {
        blank_out(bytes, r.begin + n, r.end);
        return;
    }
    int64_t shift = size - n;
    std::memmove(bytes + r.begin + n, bytes + r.end, static_cast<size_t>(run_end - r.end));
    blank_out(bytes, run_end - shift, run_end);
}

// From the last reference to the first, so that each moves bytes that the
// ones before it have not moved yet.
void read_references(unsigned char* bytes, int64_t length, const MarkupMap& map)
{
    for (auto r = map.references.rbegin(); r != map.references.rend(); ++r)
        read_reference(bytes, length, *r);
}

// Each block's end moved back over the blanks before it to just after its
// last character; none where nothing but blanks stands since the block before.
void find_breaks(const unsigned char* bytes, int64_t length, const MarkupMap& map,
                 std::vector<int64_t>& breaks)
{
    breaks.clear();
    int64_t floor = 0;
    for (int64_t end : map.block_ends) {
        if (end > length)
            end = length;
        if (end <= floor)
            continue;
        int64_t at = end;
        while (at > floor && is_blank(bytes[at - 1]))
            --at;
        if (at > floor && (breaks.empty() || breaks.back() < at))
            breaks.push_back(at);
        floor = end;
    }
}

int64_t read_markup_at(const ByteSource& source, int64_t offset, unsigned char* out, int64_t size)
{
    if (offset >= source.length)
        return markup_document.read_failed ? -1 : 0;
    int64_t n = source.length - offset < size ? source.length - offset : size;
    std::memcpy(out, source.memory + offset, static_cast<size_t>(n));
    return n;
}

// The prose of markup_document's bytes opened for the reader.
void open_prose(const char* name, MarkupKind kind)
{
    MarkupDocument& d = markup_document;
    int64_t length = static_cast<int64_t>(d.bytes.size());
    make_prose(kind, d.bytes.data(), length, d.map, d.breaks, d.hidden);
    open_document_source(name, ByteSource{read_markup_at, -1, d.bytes.data(), length});
}

// The whole of the file fd into markup_document's bytes; false on a read error
// (the bytes before it kept).
bool read_whole_file(int fd, int64_t size_hint)
{
    std::vector<unsigned char>& bytes = markup_document.bytes;
    bytes.clear();
    bytes.reserve(static_cast<size_t>(size_hint > 0 ? size_hint + 1 : READ_STEP));
    for (;;) {
        size_t have = bytes.size();
        bytes.resize(have + static_cast<size_t>(READ_STEP));
        ssize_t n;
        do {
            n = read(fd, bytes.data() + have, static_cast<size_t>(READ_STEP));
        } while (n < 0 && errno == EINTR);
        bytes.resize(have + static_cast<size_t>(n > 0 ? n : 0));
        if (n <= 0)
            return n == 0;
    }
}

}  // namespace

void make_prose(MarkupKind kind, unsigned char* bytes, int64_t length, MarkupMap& map,
                std::vector<int64_t>& breaks, std::vector<int64_t>& hidden)
{
    if (kind == MARKUP_HTML)
        find_html_markup(bytes, length, map);
    else
        find_markdown_markup(bytes, length, map);
    std::vector<ByteSpan> off = switched_off(bytes, length, map);
    blank_all_but_prose(bytes, length, map, hidden);
    for (const ByteSpan& span : off)
        blank_out(bytes, span.begin, span.end);
    read_references(bytes, length, map);
    find_breaks(bytes, length, map, breaks);
}

bool open_markup_file(const char* path, MarkupKind kind)
{
    release_markup_document();
    struct stat st;
    int fd = open_regular_file(path, &st);
    if (fd < 0) {
        // The reader's own open fails as well and keeps the name, as for plain text.
        if (!open_document(path))
            close_document();
        return true;
    }
    markup_document.read_failed = !read_whole_file(fd, st.st_size);
    close(fd);
    open_prose(path, kind);
    return false;
}

void open_markup_stream(const char* name, int fd, MarkupKind kind, bool& input_failed)
{
    release_markup_document();
    input_failed = !read_whole_file(fd, 0);
    open_prose(name, kind);
}

void open_markup_memory(const char* name, const unsigned char* bytes, int64_t length,
                        MarkupKind kind)
{
    release_markup_document();
    if (length > 0)
        markup_document.bytes.assign(bytes, bytes + length);
    open_prose(name, kind);
}

const std::vector<int64_t>& markup_breaks() { return markup_document.breaks; }

const std::vector<int64_t>& markup_hidden_words() { return markup_document.hidden; }

void release_markup_document() { markup_document = MarkupDocument{}; }
