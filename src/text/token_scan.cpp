// The raw-token scan: the common token found whole among the bytes held, a run
// that is cut at 39 characters or that the end of the bytes held divides, and
// the scan with UTF-8 punctuation.
#include "text/token_scan.h"

#include <cstring>

namespace {

// The rest of read_raw_token for a run from next that find_whole_run could not
// take: one longer than a token or reaching the end of the bytes held.
void read_cut_run(Token& image, RawFacts& f, int next)
{
    DocumentBytes& d = document_bytes;
    const unsigned char* buffer = d.buffer;
    int fill = d.buffer_fill;
    int64_t first = d.buffer_offset + next;
    int n = 0;
    bool dropped = false;
    for (;;) {
        int room = TOKEN_TEXT_MAX - n;
        int end = word_run_end(buffer, next, run_limit(next, fill, room));
        int run = end - next;
        int take = run < room ? run : room;
        if (n == 0)
            store_text(image, buffer + next, take);
        else
            std::memcpy(image.text + n, buffer + next, static_cast<size_t>(take));
        n += take;
        if (run > room) {  // the 40th character is dropped; reading goes on after it
            next += take + 1;
            dropped = true;
            break;
        }
        next = end;
        if (end < fill) {  // the separator ends the token and is taken
            ++next;
            break;
        }
        // The run reached the end of the bytes held: more of it may follow.
        d.buffer_next = next;
        bool more = refill();  // moves the held bytes even when none came
        next = d.buffer_next;
        fill = d.buffer_fill;
        if (!more)
            break;
    }
    d.buffer_next = next;
    image.text[n] = '\0';
    image.start = first;
    image.end = first + n;
    f.end = first + n + (dropped ? 1 : 0);
    learn_raw_token(image, image.text, n, f);
}

// A raw token from the bytes as they stand. Works on a local copy of the
// buffer index, stored back before every refill and at the end.
bool read_raw_token(Token& image, RawFacts& f)
{
    DocumentBytes& d = document_bytes;
    int next = d.buffer_next;
    int end = 0;
    for (;;) {
        if (next >= d.buffer_fill) {
            d.buffer_next = next;
            if (!refill())
                return false;
            next = d.buffer_next;
        }
        d.position_known = false;
        if (find_whole_run(next, next, end)) {
            take_whole_run(image, f, next, end);
            return true;
        }
        if (next < d.buffer_fill)
            break;
    }
    read_cut_run(image, f, next);
    return true;
}

constexpr Utf8Punctuation UTF8_FORMS[] = {
    {{0xE2, 0x80, 0x98}, 3, "'"},    // left single quotation mark
    {{0xE2, 0x80, 0x99}, 3, "'"},    // right single quotation mark, apostrophe
    {{0xE2, 0x80, 0x9C}, 3, "\""},   // left double quotation mark
    {{0xE2, 0x80, 0x9D}, 3, "\""},   // right double quotation mark
    {{0xE2, 0x80, 0x93}, 3, "-"},    // en dash
    {{0xE2, 0x80, 0x94}, 3, "-"},    // em dash
    {{0xE2, 0x80, 0xA6}, 3, "..."},  // horizontal ellipsis
    {{0xC2, 0xA0, 0x00}, 2, " "},    // no-break space
};

inline bool may_start_utf8_form(unsigned char c) { return c == 0xE2 || c == 0xC2; }

// The next character with UTF-8 punctuation taken as ASCII: its ASCII form
// (1 to 3 characters, the byte itself for anything else) in chars.
bool next_char_utf8(char (&chars)[3], int& count)
{
    DocumentBytes& d = document_bytes;
    if (d.buffer_next >= d.buffer_fill && !refill())
        return false;
    d.position_known = false;
    if (may_start_utf8_form(d.buffer[d.buffer_next])) {
        fill_ahead(3);
        const Utf8Punctuation* form =
            match_utf8_form(d.buffer + d.buffer_next, d.buffer_fill - d.buffer_next);
        if (form != nullptr) {
            count = static_cast<int>(std::strlen(form->ascii));
            std::memcpy(chars, form->ascii, count);
            d.buffer_next += form->length;
            return true;
        }
    }
    chars[0] = static_cast<char>(d.buffer[d.buffer_next++]);
    count = 1;
    return true;
}

// The text of a raw token with UTF-8 punctuation: its length, or -1 when the
// document ended before any word character. A mark that stands for several
// characters is taken whole: when it does not fit, the characters that fit are
// kept and the rest is dropped as the 40th character would be. kept receives
// the offset just after the last kept character.
int read_text_utf8(Token& token, int64_t& first, int64_t& kept, int64_t& end)
{
    char chars[3];
    int count = 0;
    for (;;) {
        first = current_offset();
        if (!next_char_utf8(chars, count))
            return -1;
        if (is_word_char(static_cast<unsigned char>(chars[0])))
            break;
    }
    int n = 0;
    for (;;) {
        bool cut = n + count > TOKEN_TEXT_MAX;
        for (int i = 0; i < count && n < TOKEN_TEXT_MAX; ++i)
            token.text[n++] = chars[i];
        kept = current_offset();
        end = kept;
        if (cut)
            break;  // a mark cut by the limit ends the token
        if (!next_char_utf8(chars, count))
            break;
        if (!is_word_char(static_cast<unsigned char>(chars[0])))
            break;
        if (n == TOKEN_TEXT_MAX) {  // the 40th character is dropped
            end = current_offset();
            break;
        }
    }
    token.text[n] = '\0';
    return n;
}

}  // namespace

const Utf8Punctuation* match_utf8_form(const unsigned char* p, int available)
{
    if (!may_start_utf8_form(p[0]))
        return nullptr;
    for (const Utf8Punctuation& form : UTF8_FORMS) {
        if (form.length <= available && std::memcmp(p, form.bytes, form.length) == 0)
            return &form;
    }
    return nullptr;
}

bool scan_raw_token(Token& image, RawFacts& f, bool utf8)
{
    apply_seek();
    if (!utf8)
        return read_raw_token(image, f);
    // The ASCII text is learnt as any other: the word facts are one rule.
    int n = read_text_utf8(image, image.start, image.end, f.end);
    if (n < 0)
        return false;
    learn_raw_token(image, image.text, n, f);
    return true;
}
