// The document reader: the bytes of one document file as a stream of words, read
// through a fixed 2048-byte buffer, with the first-read bracket and quotation
// tallies and the word tests shared by the rules and the statistics.
#include "check/document_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "check/statistics.h"
#include "ui/backend.h"

static_assert(sizeof(off_t) == 8, "document positions need a 64-bit off_t");

namespace {

DocumentReader closed_reader() {
    DocumentReader r{};
    r.fd = -1;
    r.position_known = true;
    r.counted_through = -1;
    return r;
}

// Word characters are the printable ASCII characters except the hyphen.
inline bool is_word_char(unsigned char c) { return c >= 0x21 && c <= 0x7E && c != '-'; }

inline bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline bool is_vowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

// Fill the buffer with the bytes after it. False at the end of the document or
// after a read error (which stays set until the document is closed).
bool refill() {
    if (reader.fd < 0 || reader.read_failed) return false;
    // A long run without words can take seconds; a signal must still end the program.
    backend_poll_signal();
    reader.buffer_offset += reader.buffer_fill;
    reader.buffer_fill = 0;
    reader.buffer_next = 0;
    ssize_t n;
    do {
        n = read(reader.fd, reader.buffer, READER_BUFFER_SIZE);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        reader.read_failed = true;
        return false;
    }
    reader.buffer_fill = static_cast<int>(n);
    return n > 0;
}

// The next byte, as read_char, without the call overhead on the per-byte path.
inline bool next_byte(unsigned char& c) {
    if (reader.buffer_next >= reader.buffer_fill && !refill()) return false;
    reader.position_known = false;
    c = reader.buffer[reader.buffer_next++];
    return true;
}

inline int64_t current_offset() { return reader.buffer_offset + reader.buffer_next; }

void normalize_text(Token& token, int length) {
    int n = 0;
    for (int i = 0; i < length; ++i) {
        char c = token.text[i];
        if (is_letter(c)) {
            token.norm[n++] = static_cast<char>(c | 0x20);
        } else if (c == '\'' && i != length - 1) {
            token.norm[n++] = c;
        }
    }
    token.norm[n] = '\0';
}

void tally_brackets(const Token& token) {
    for (const char* p = token.text; *p != '\0'; ++p) {
        switch (*p) {
            case '(': ++reader.paren_balance; break;
            case ')': --reader.paren_balance; break;
            case '{': ++reader.brace_balance; break;
            case '}': --reader.brace_balance; break;
            case '[': ++reader.bracket_balance; break;
            case ']': --reader.bracket_balance; break;
            case '"': ++reader.quote_count; break;
            default: break;
        }
    }
}

// Read one raw token into text: false when the document ended before any word
// character. first and end receive the offsets of its first byte and just past
// its last one (a discarded 40th character included). Works on a local copy of
// the buffer index, stored back before every refill and at the end.
bool read_raw_token(Token& token, int& length, int64_t& first, int64_t& end) {
    const unsigned char* buffer = reader.buffer;
    int next = reader.buffer_next;
    int fill = reader.buffer_fill;
    unsigned char c;
    for (;;) {
        if (next >= fill) {
            reader.buffer_next = next;
            if (!refill()) return false;
            next = 0;
            fill = reader.buffer_fill;
        }
        reader.position_known = false;
        c = buffer[next++];
        if (is_word_char(c)) break;
    }
    first = reader.buffer_offset + next - 1;
    int n = 0;
    token.text[n++] = static_cast<char>(c);
    for (;;) {
        if (next >= fill) {
            reader.buffer_next = next;
            if (!refill()) break;
            next = 0;
            fill = reader.buffer_fill;
        }
        c = buffer[next++];
        if (!is_word_char(c)) break;
        if (n == TOKEN_TEXT_MAX) {  // the 40th character is dropped
            ++n;
            break;
        }
        token.text[n++] = static_cast<char>(c);
    }
    reader.buffer_next = next;
    end = first + n;
    if (n > TOKEN_TEXT_MAX) n = TOKEN_TEXT_MAX;
    token.text[n] = '\0';
    length = n;
    return true;
}

// The UTF-8 punctuation that documents read with the UTF8_PUNCTUATION setting
// take as its ASCII form; every other byte from 0x80 up stays a separator.
struct Utf8Punctuation {
    unsigned char bytes[3];
    int length;
    const char* ascii;
};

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

// The form whose bytes stand at p (available bytes there), or nullptr.
const Utf8Punctuation* match_utf8_form(const unsigned char* p, int available) {
    if (!may_start_utf8_form(p[0])) return nullptr;
    for (const Utf8Punctuation& form : UTF8_FORMS) {
        if (form.length <= available && std::memcmp(p, form.bytes, form.length) == 0) return &form;
    }
    return nullptr;
}

// Make at least count bytes available from buffer_next on, moving the unread
// bytes to the front of the buffer and reading more; fewer only at the end of
// the document or after a read error.
void fill_ahead(int count) {
    int keep = reader.buffer_fill - reader.buffer_next;
    if (keep >= count || reader.fd < 0 || reader.read_failed) return;
    std::memmove(reader.buffer, reader.buffer + reader.buffer_next, keep);
    reader.buffer_offset += reader.buffer_next;
    reader.buffer_next = 0;
    reader.buffer_fill = keep;
    while (reader.buffer_fill < count) {
        ssize_t n = read(reader.fd, reader.buffer + reader.buffer_fill,
                         READER_BUFFER_SIZE - reader.buffer_fill);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) reader.read_failed = true;
        if (n <= 0) return;
        reader.buffer_fill += static_cast<int>(n);
    }
}

// The next character with UTF-8 punctuation taken as ASCII: its ASCII form
// (1 to 3 characters, the byte itself for anything else) in chars.
bool next_char_utf8(char (&chars)[3], int& count) {
    if (reader.buffer_next >= reader.buffer_fill && !refill()) return false;
    reader.position_known = false;
    if (may_start_utf8_form(reader.buffer[reader.buffer_next])) {
        fill_ahead(3);
        const Utf8Punctuation* form =
            match_utf8_form(reader.buffer + reader.buffer_next, reader.buffer_fill - reader.buffer_next);
        if (form != nullptr) {
            count = static_cast<int>(std::strlen(form->ascii));
            std::memcpy(chars, form->ascii, count);
            reader.buffer_next += form->length;
            return true;
        }
    }
    chars[0] = static_cast<char>(reader.buffer[reader.buffer_next++]);
    count = 1;
    return true;
}

// read_raw_token for documents read with UTF-8 punctuation. A mark that stands
// for several characters is taken whole: when it does not fit, the characters
// that fit are kept and the rest is dropped as the 40th character would be.
// kept receives the offset just after the last kept character.
bool read_raw_token_utf8(Token& token, int& length, int64_t& first, int64_t& kept, int64_t& end) {
    char chars[3];
    int count = 0;
    for (;;) {
        first = current_offset();
        if (!next_char_utf8(chars, count)) return false;
        if (is_word_char(static_cast<unsigned char>(chars[0]))) break;
    }
    int n = 0;
    for (;;) {
        bool cut = n + count > TOKEN_TEXT_MAX;
        for (int i = 0; i < count && n < TOKEN_TEXT_MAX; ++i) token.text[n++] = chars[i];
        kept = current_offset();
        end = kept;
        if (cut) break;  // a mark cut by the limit ends the token
        if (!next_char_utf8(chars, count)) break;
        if (!is_word_char(static_cast<unsigned char>(chars[0]))) break;
        if (n == TOKEN_TEXT_MAX) {  // the 40th character is dropped
            end = current_offset();
            break;
        }
    }
    token.text[n] = '\0';
    length = n;
    return true;
}

}  // namespace

DocumentReader reader = closed_reader();

bool open_document(const char* name) {
    std::snprintf(reader.name, sizeof reader.name, "%s", name);
    // Non-blocking so that a FIFO or a device never hangs the open; only regular
    // files are documents.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return true;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        close(fd);
        return true;
    }
    if (reader.fd >= 0) close(reader.fd);
    reader.fd = fd;
    reader.buffer_offset = 0;
    reader.buffer_fill = 0;
    reader.buffer_next = 0;
    reader.length = st.st_size;
    reader.known_position = 0;
    reader.position_known = true;
    reader.read_failed = false;
    return false;
}

void close_document() {
    if (reader.fd >= 0) close(reader.fd);
    reader.fd = -1;
    reader.buffer_offset = 0;
    reader.buffer_fill = 0;
    reader.buffer_next = 0;
    reader.known_position = 0;
    reader.position_known = true;
}

const char* document_name() { return reader.name; }

int64_t document_length() { return reader.length; }

bool read_char(char& c) {
    unsigned char byte;
    if (!next_byte(byte)) return false;
    c = static_cast<char>(byte);
    return true;
}

int64_t tell_position() { return reader.position_known ? reader.known_position : current_offset(); }

void seek_position(int64_t offset) {
    if (offset < 0) offset = 0;
    if (reader.fd >= 0) {
        if (offset >= reader.buffer_offset && offset <= reader.buffer_offset + reader.buffer_fill) {
            // Inside the buffer: the look-ahead rewinds of the rules stay cheap.
            reader.buffer_next = static_cast<int>(offset - reader.buffer_offset);
        } else {
            // The next refill reads from here; lseek failing on a regular file
            // leaves the read to report the error.
            if (lseek(reader.fd, offset, SEEK_SET) < 0) reader.read_failed = true;
            reader.buffer_offset = offset;
            reader.buffer_fill = 0;
            reader.buffer_next = 0;
        }
    }
    reader.known_position = offset;
    reader.position_known = true;
}

bool read_token(Token& token) {
    token.position = tell_position();
    reader.consumed = 0;
    for (;;) {
        int length = 0;
        int64_t first = 0;
        int64_t kept = 0;
        int64_t end = 0;
        bool found = reader.utf8_punctuation ? read_raw_token_utf8(token, length, first, kept, end)
                                             : read_raw_token(token, length, first, end);
        if (!found) {
            token.start = tell_position();
            token.end = token.start;
            token.text[0] = '\0';
            token.norm[0] = '\0';
            return false;
        }
        normalize_text(token, length);
        // Each byte is tallied once, in reading order, however often it is read.
        bool first_read = first >= reader.tallied_through;
        if (first_read) {
            tally_brackets(token);
            reader.tallied_through = end;
        }
        ++reader.consumed;
        if (!is_word(token)) continue;
        token.start = first;
        token.end = reader.utf8_punctuation ? kept : first + length;
        if (first_read) update_word_statistics(token);
        return true;
    }
}

void rewind_to_token(const Token& token) {
    if (static_cast<uint64_t>(tell_position()) > static_cast<uint64_t>(token.position)) {
        seek_position(token.position);
    }
}

void reset_reader_state() {
    reader.paren_balance = 0;
    reader.brace_balance = 0;
    reader.bracket_balance = 0;
    reader.quote_count = 0;
    reader.counted_through = -1;
    reader.tallied_through = 0;
    reader.consumed = 0;
    reader.strict_words = strict_words();
    reader.utf8_punctuation = utf8_punctuation();
}

int token_document_text(const Token& token, char* out) {
    int text_length = static_cast<int>(strnlen(token.text, TOKEN_TEXT_MAX));
    int64_t size = token.end - token.start;
    if (reader.utf8_punctuation && reader.fd >= 0 && size > 0 && size <= TOKEN_BYTES_MAX) {
        unsigned char bytes[TOKEN_BYTES_MAX];
        ssize_t n;
        do {
            n = pread(reader.fd, bytes, static_cast<size_t>(size), token.start);
        } while (n < 0 && errno == EINTR);
        // Only bytes that read as this very word again are shown: a document
        // changed since it was read gives its text instead.
        if (n == size) {
            char ascii[TOKEN_BYTES_MAX + 1];
            int m = 0;
            for (int i = 0; i < n && m + 3 <= TOKEN_BYTES_MAX;) {
                const Utf8Punctuation* form = match_utf8_form(bytes + i, static_cast<int>(n) - i);
                if (form != nullptr) {
                    for (const char* a = form->ascii; *a != '\0'; ++a) ascii[m++] = *a;
                    i += form->length;
                } else {
                    ascii[m++] = static_cast<char>(bytes[i++]);
                }
            }
            bool same = true;
            for (int i = 0; i < m && same; ++i) {
                same = i < TOKEN_TEXT_MAX ? ascii[i] == token.text[i] : ascii[i] == '.';
                if (!is_word_char(static_cast<unsigned char>(ascii[i]))) same = false;
            }
            if (same && m >= text_length) {
                std::memcpy(out, bytes, static_cast<size_t>(n));
                out[n] = '\0';
                return static_cast<int>(n);
            }
        }
    }
    std::memcpy(out, token.text, static_cast<size_t>(text_length));
    out[text_length] = '\0';
    return text_length;
}

void normalize_token(Token& token) {
    token.text[TOKEN_TEXT_MAX] = '\0';
    normalize_text(token, static_cast<int>(std::strlen(token.text)));
}

bool is_word(const Token& token) {
    int letters = 0;
    int vowels = 0;
    char only = 0;
    int n = 0;
    for (; token.norm[n] != '\0'; ++n) {
        char c = token.norm[n];
        if (c == '\'') continue;
        ++letters;
        only = c;
        if (is_vowel(c)) ++vowels;
    }
    if (n > 30) return false;
    if (!reader.strict_words) return true;
    if (letters == 0 || vowels == 0) return false;
    if (letters == 1) return only == 'a' || only == 'i' || only == 'o';
    return true;
}

uint16_t count_syllables(const Token& token) {
    uint16_t count = 0;
    bool vowel_pending = false;
    bool other_pending = false;
    const char* p = token.norm;
    while (*p != '\0') {
        bool vowel_run = is_vowel(*p);
        while (*p != '\0' && is_vowel(*p) == vowel_run) ++p;
        if (vowel_run) {
            if (other_pending) {
                ++count;
                other_pending = false;
            } else {
                vowel_pending = true;
            }
        } else {
            if (vowel_pending) {
                ++count;
                vowel_pending = false;
            } else {
                other_pending = true;
            }
        }
    }
    return count == 0 ? 1 : count;
}

bool is_abbreviation(const Token& token) {
    static constexpr const char* ABBREVIATIONS[] = {"ad", "am",  "bc", "eg", "etc",
                                                    "ie", "nb", "pm", "viz", "vs"};
    // Every entry is two or three letters long.
    const char* norm = token.norm;
    if (norm[0] != '\0' && norm[1] != '\0' && (norm[2] == '\0' || norm[3] == '\0')) {
        for (const char* a : ABBREVIATIONS) {
            if ((norm[0] | 0x20) == a[0] && strcasecmp(norm, a) == 0) return true;
        }
    }
    for (const char* p = token.text; *p != '\0'; p += 2) {
        if (!is_letter(p[0]) || p[1] != '.') return false;
    }
    return true;
}

bool is_sentence_end(const Token& token) {
    const char* p = std::strpbrk(token.text, ".!?");
    if (p == nullptr || (p[1] != '\0' && p[1] != '"')) return false;
    return !is_abbreviation(token);
}
