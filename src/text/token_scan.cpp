// The raw-token scan: the common token found whole among the bytes held, a run
// that is cut at 39 characters or that the end of the bytes held divides, and
// the scan of UTF-8 reading.
#include "text/token_scan.h"

#include <cstring>

#include "text/unicode_letters.h"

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

// One character of UTF-8 reading, taken from the reading position.
struct Utf8Step {
    char chars[4];  // what the text gets: a form's ASCII characters, or the character's bytes
    int count;      // how many of chars: one character each for a form, one in all else
    bool form;      // typographic punctuation taken as its ASCII form
    bool word;      // a word character (a mark only after a letter, see below)
    bool mark;      // a combining mark
    bool letter;
};

// The next character of UTF-8 reading, taken: a letter or mark as its bytes,
// typographic punctuation as its ASCII form, ASCII as it is, and a byte that
// begins no valid character as a separator of its own. False at the end.
bool next_step_utf8(Utf8Step& s)
{
    DocumentBytes& d = document_bytes;
    if (d.buffer_next >= d.buffer_fill && !refill())
        return false;
    d.position_known = false;
    unsigned char c = d.buffer[d.buffer_next];
    s.form = false;
    s.mark = false;
    if (c < 0x80) {
        s.chars[0] = static_cast<char>(c);
        s.count = 1;
        s.word = is_word_char(c);
        s.letter = (CLASSES.of[c] & CLASS_LETTER) != 0;
        ++d.buffer_next;
        return true;
    }
    fill_ahead(4);
    const unsigned char* p = d.buffer + d.buffer_next;
    int available = d.buffer_fill - d.buffer_next;
    if (const Utf8Punctuation* form = match_utf8_form(p, available)) {
        s.count = static_cast<int>(std::strlen(form->ascii));
        std::memcpy(s.chars, form->ascii, static_cast<size_t>(s.count));
        s.form = true;
        s.word = is_word_char(static_cast<unsigned char>(s.chars[0]));
        s.letter = false;
        d.buffer_next += form->length;
        return true;
    }
    int32_t code = 0;
    int n = decode_utf8(p, available, code);
    if (n < 0) {
        s.count = 0;
        s.word = false;
        s.letter = false;
        ++d.buffer_next;
        return true;
    }
    CharKind kind = char_kind(code);
    std::memcpy(s.chars, p, sizeof s.chars);  // the buffer has room past its bytes
    s.count = n;
    s.letter = kind == CHAR_LETTER;
    s.mark = kind == CHAR_MARK;
    s.word = kind != CHAR_OTHER;
    d.buffer_next += n;
    return true;
}

// The text of a raw token of UTF-8 reading: its length in bytes, or -1 when
// the document ended before any word character. Letters of every script are
// word characters, and so is a combining mark right after a letter or mark of
// the token. The limit counts characters: the 40th is dropped whole. A mark
// of punctuation that stands for several characters is taken whole: when it
// does not fit, the characters that fit are kept and the rest is dropped as
// the 40th character would be. kept receives the offset just after the last
// kept character.
int read_text_utf8(Token& token, int64_t& first, int64_t& kept, int64_t& end)
{
    Utf8Step s;
    for (;;) {
        first = current_offset();
        if (!next_step_utf8(s))
            return -1;
        if (s.word && !s.mark)
            break;
    }
    std::memset(token.text, 0, TOKEN_SHORT_BYTES);
    int n = 0;
    int characters = 0;
    for (;;) {
        bool cut = false;
        if (s.form) {
            cut = characters + s.count > TOKEN_TEXT_MAX;
            for (int i = 0; i < s.count && characters < TOKEN_TEXT_MAX; ++i, ++characters)
                token.text[n++] = s.chars[i];
        } else {
            // Four bytes at once: the text has room past its 39th character.
            std::memcpy(token.text + n, s.chars, sizeof s.chars);
            n += s.count;
            ++characters;
        }
        bool after_letter = s.letter || s.mark;
        kept = current_offset();
        end = kept;
        if (cut)
            break;  // a mark cut by the limit ends the token
        if (!next_step_utf8(s))
            break;
        if (!s.word || (s.mark && !after_letter))
            break;
        if (characters == TOKEN_TEXT_MAX) {  // the 40th character is dropped
            end = current_offset();
            break;
        }
    }
    token.text[n] = '\0';
    return n;
}

// The first position from i on (below fill) that holds a word character or a
// byte from 0x80 up, or fill.
inline int word_or_high_start(const unsigned char* bytes, int i, int fill)
{
    for (; i < fill; i += 16) {
        Bytes16 v = load16(bytes + i);
        unsigned found = word_char_mask(v) | mask_of(v);
        if (found != 0) {
            int start = i + __builtin_ctz(found);
            return start < fill ? start : fill;
        }
    }
    return fill;
}

// The raw token of UTF-8 reading: a run of ASCII word characters whole among
// the bytes held, with an ASCII separator after it, is taken as in code page
// 437 reading; anything else character by character.
[[gnu::noinline]] bool read_raw_token_utf8(Token& image, RawFacts& f)
{
    DocumentBytes& d = document_bytes;
    for (;;) {
        if (d.buffer_next >= d.buffer_fill && !refill())
            return false;
        d.position_known = false;
        int next = word_or_high_start(d.buffer, d.buffer_next, d.buffer_fill);
        if (next >= d.buffer_fill) {
            d.buffer_next = d.buffer_fill;
            continue;
        }
        d.buffer_next = next;
        if (d.buffer[next] >= 0x80)
            break;
        int end = word_run_end(d.buffer, next, run_limit(next, d.buffer_fill, TOKEN_TEXT_MAX));
        if (end < d.buffer_fill && d.buffer[end] < 0x80 && end - next <= TOKEN_TEXT_MAX) {
            take_whole_run(image, f, next, end);
            return true;
        }
        break;
    }
    int n = read_text_utf8(image, image.start, image.end, f.end);
    if (n < 0)
        return false;
    if (has_high_byte(image.text, n))
        learn_utf8_token(image, n, f);
    else
        learn_raw_token(image, image.text, n, f);
    return true;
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
    return read_raw_token_utf8(image, f);
}
