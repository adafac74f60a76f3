// The phrase file: loading it into the table with the validation of every line,
// reading and writing its scrambled lines, and the messages of both (saving is in
// phrase_save.cpp).
#include "phrases/phrase_file.h"
#include "base/files.h"
#include "base/letters.h"
#include "phrases/phrase_file_shared.h"
#include "phrases/phrase_image.h"
#include "phrases/scramble.h"
#include "phrases/string_pool.h"
#include "text/unicode_letters.h"
#include "ui/message_box.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PhraseFileState phrase_file_state = {"tavrel.tvp", false, "", ""};

// Shows the message, or keeps it for phrase_error while the messages are quiet.
void phrase_message(const char* l1, const char* l2, const char* l3, const char* l4)
{
    const char* lines[4] = {l1, l2, l3, l4};
    std::size_t len = 0;
    char* out = phrase_file_state.error;
    out[0] = '\0';
    for (const char* line : lines) {
        if (line[0] == '\0')
            continue;
        if (len > 0 && len + 1 < sizeof phrase_file_state.error)
            out[len++] = ' ';
        for (const char* p = line; *p && len + 1 < sizeof phrase_file_state.error; ++p)
            out[len++] = *p;
        out[len] = '\0';
    }
    if (!phrase_file_state.quiet)
        message_box("Noted", l1, l2, l3, l4);
}

int formed_incorrectly(const char* line, const char* reason)
{
    phrase_file_state.reason = reason;
    phrase_message("The phrase starting with", line, "is formed incorrectly.", "");
    return 1;
}

namespace {

int out_of_memory()
{
    phrase_file_state.reason = "the string pool is full";
    phrase_message("Out of memory.", "", "", "");
    return 1;
}

constexpr bool begins_word(char c) { return is_letter(c) || c == '*' || c == '?'; }

// Whether a word begins at p: an ASCII letter or wildcard, or a UTF-8 letter.
bool starts_word(const char* p)
{
    return begins_word(*p) || (static_cast<unsigned char>(*p) >= 0x80 && utf8_letter_length(p) > 0);
}

// What each byte of a phrase line is to the scan of its words: the byte a word
// keeps for it (a letter made small, a wildcard, an apostrophe or a hyphen), or
// 0 for a byte that ends a word. A byte from 0x80 up is 0 here and looked at
// as UTF-8 by the slower path.
struct WordBytes {
    char kept[256];
};
constexpr WordBytes word_bytes()
{
    WordBytes table{};
    for (int c = 0; c < 128; ++c) {
        char ch = static_cast<char>(c);
        if (begins_word(ch) || ch == '\'' || ch == '-')
            table.kept[c] = to_lower_letter(ch);
    }
    return table;
}
constexpr WordBytes WORD_BYTES = word_bytes();

// The byte the word keeps for the one at p, or 0 where the word ends there. An
// apostrophe or hyphen just before a bar is dropped before the field's end: the
// word ends, with p moved on to the bar.
inline char word_byte(const char*& p)
{
    char kept = WORD_BYTES.kept[static_cast<unsigned char>(*p)];
    if ((kept == '\'' || kept == '-') && p[1] == '|') {
        ++p;
        return 0;
    }
    return kept;
}

// Moves p to the start of the next word, to the next bar or to the line's end.
const char* next_word_start(const char* p)
{
    for (;; ++p) {
        char c = *p;
        if (c == '\0' || c == '|' || begins_word(c))
            return p;
        if (static_cast<unsigned char>(c) >= 0x80 && utf8_letter_length(p) > 0)
            return p;
    }
}

// The word as documents read as UTF-8 give their norms: case folded in full;
// returns its length. (A word that is no valid UTF-8 stays as it is and matches
// nothing.)
std::size_t fold_word(char* word, std::size_t n)
{
    char folded[PHRASE_TEXT_CAPACITY];
    int length = fold_utf8(word, static_cast<int>(n), folded, sizeof folded);
    if (length < 0)
        return n;
    std::memcpy(word, folded, static_cast<std::size_t>(length) + 1);
    return static_cast<std::size_t>(length);
}

// Reads one word at p into word and returns its length; p is left on the
// character that ended it. Bytes from 0x80 up belong to it where they are UTF-8
// letters (and marks).
std::size_t take_word(const char*& p, char* word)
{
    std::size_t n = 0;
    bool utf8 = false;
    for (;; ++p) {
        int letter = static_cast<unsigned char>(*p) >= 0x80 ? utf8_letter_length(p) : 0;
        if (letter > 0) {
            std::memcpy(word + n, p, static_cast<std::size_t>(letter));
            n += static_cast<std::size_t>(letter);
            p += letter - 1;
            utf8 = true;
            continue;
        }
        char kept = word_byte(p);
        if (kept == 0)
            break;
        word[n++] = kept;
    }
    word[n] = '\0';
    return utf8 ? fold_word(word, n) : n;
}

// Stores the word at p in the pool and returns its offset, 0 when the pool is
// full; p is left on the character that ended it.
uint16_t store_word(const char*& p)
{
    char word[PHRASE_TEXT_CAPACITY];
    std::size_t length = take_word(p, word);
    return pool_store_bytes(word, length);
}

// The low 8 bits of the decimal number at the start of text (0 without digits).
uint8_t read_severity(const char* text)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    unsigned value = 0;
    for (; is_digit(*p); ++p)
        value = (value * 10 + static_cast<unsigned>(*p - '0')) & 0xFFu;
    if (negative)
        value = (256u - value) & 0xFFu;
    return static_cast<uint8_t>(value);
}

// Stores the text between from and to (exclusive); 0 when the pool is full.
uint16_t store_field(const char* from, const char* to)
{
    return pool_store_bytes(from, static_cast<std::size_t>(to - from));
}

// The first bar from p up to end, or nullptr.
const char* next_bar(const char* p, const char* end)
{
    return static_cast<const char*>(std::memchr(p, '|', static_cast<std::size_t>(end - p)));
}

// A name without a slash is looked for in the program's directory.
bool complete_name()
{
    char* name = phrase_file_state.name;
    if (std::strchr(name, '/') != nullptr || program_dir[0] == '\0')
        return true;
    char full[PATH_CAPACITY];
    int n = std::snprintf(full, sizeof full, "%s/%s", program_dir, name);
    if (n < 0 || n >= static_cast<int>(sizeof full))
        return false;
    std::memcpy(name, full, static_cast<std::size_t>(n) + 1);
    return true;
}

void empty_table()
{
    phrase_table.count = 0;
    rebuild_letter_index();
}

}  // namespace

void set_pattern_file(const char* name)
{
    std::size_t n = std::strlen(name);
    if (n >= sizeof phrase_file_state.name)
        n = sizeof phrase_file_state.name - 1;
    std::memcpy(phrase_file_state.name, name, n);
    phrase_file_state.name[n] = '\0';
}

const char* pattern_file() { return phrase_file_state.name; }

void set_phrase_messages_quiet(bool quiet) { phrase_file_state.quiet = quiet; }

const char* phrase_error() { return phrase_file_state.error; }

const char* parse_failure_reason() { return phrase_file_state.reason; }

namespace {

// Reads the next block of the file into the text's room and unscrambles it; false
// at the end of the file or on a read error (then failed is set).
bool refill(PhraseFileReader& text)
{
    for (;;) {
        ssize_t n = read(text.fd, text.block, sizeof text.block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            text.failed = n < 0;
            text.size = 0;
            text.at = 0;
            return false;
        }
        text.size = static_cast<std::size_t>(n);
        text.at = 0;
        text.key_position = unscramble_bytes(text.block, text.size, text.key_position);
        return true;
    }
}

}  // namespace

bool next_phrase_line(PhraseFileReader& text, char* buffer)
{
    constexpr std::size_t room = PHRASE_LINE_MAX;
    std::size_t n = 0;
    for (;;) {
        if (text.at == text.size && !refill(text))
            break;
        // The block's bytes up to the line end or the line's room, at once.
        const unsigned char* from = text.block + text.at;
        std::size_t take = std::min(text.size - text.at, room - n);
        if (const void* end = std::memchr(from, '\n', take)) {
            std::size_t length =
                static_cast<std::size_t>(static_cast<const unsigned char*>(end) - from);
            std::memcpy(buffer + n, from, length);
            text.at += length + 1;
            buffer[n + length] = '\0';
            return true;
        }
        std::memcpy(buffer + n, from, take);
        n += take;
        text.at += take;
        if (n == room) {
            // The character after the 120th is lost, as the file format says.
            if (text.at == text.size && !refill(text))
                break;
            ++text.at;
            buffer[n] = '\0';
            return true;
        }
    }
    buffer[n] = '\0';
    return false;
}

bool write_phrase_line(const char* line, std::FILE* stream)
{
    for (const char* p = line; *p; ++p)
        std::putc(scramble_char(static_cast<unsigned char>(*p)), stream);
    std::putc(scramble_char('\n'), stream);
    return std::ferror(stream) != 0;
}

int parse_phrase_line(const char* line, PhraseEntry& entry)
{
    std::size_t length = std::strlen(line);
    if (length >= PHRASE_TEXT_CAPACITY)
        return formed_incorrectly(line, "the line is too long");
    if (!is_letter(line[0]) && utf8_letter_length(line) == 0)
        return formed_incorrectly(line, "the line does not begin with a letter");
    const char* end = line + length;
    PhraseEntry parsed = {};
    const char* p = line;
    int stored = 0;
    bool at_bar = false;
    while (stored < PHRASE_WORDS && !at_bar) {
        p = next_word_start(p);
        if (*p == '\0')
            return formed_incorrectly(line, "the phrase is not ended by \"|\"");
        uint16_t offset = store_word(p);
        if (offset == 0)
            return out_of_memory();
        at_bar = *p == '|';
        parsed.words[stored++] = offset;
    }
    if (!at_bar) {
        // A ninth word is refused rather than silently dropped.
        for (const char* q = p; *q && *q != '|'; ++q)
            if (starts_word(q))
                return formed_incorrectly(line, "the phrase has more than eight words");
    }
    if (stored < PHRASE_WORDS) {
        uint16_t empty = pool_store_bytes("", 0);
        if (empty == 0)
            return out_of_memory();
        for (int i = stored; i < PHRASE_WORDS; ++i)
            parsed.words[i] = empty;
    }
    // The words never reach past the first bar, so it is the first from p on.
    const char* bar1 = next_bar(p, end);
    const char* bar2 = bar1 ? next_bar(bar1 + 1, end) : nullptr;
    if (bar2 == nullptr)
        return formed_incorrectly(line, "the description is not ended by \"|\"");
    parsed.description = store_field(bar1 + 1, bar2);
    if (parsed.description == 0)
        return out_of_memory();
    const char* bar3 = next_bar(bar2 + 1, end);
    if (bar3 == nullptr)
        return formed_incorrectly(line, "the suggestion is not ended by \"|\"");
    parsed.suggestion = store_field(bar2 + 1, bar3);
    if (parsed.suggestion == 0)
        return out_of_memory();
    parsed.severity = read_severity(bar3 + 1);
    parsed.ignored = 0;
    entry = parsed;
    return 0;
}

int load_phrase_file()
{
    // A table read and written as an image needs the pool to itself. An image
    // replaces the whole table, so the table is emptied only for the file's
    // own reading.
    bool image = string_pool.next == 1;
    if (!complete_name()) {
        empty_table();
        return 1;
    }
    struct stat identity;
    if (image && stat(phrase_file_state.name, &identity) == 0 && S_ISREG(identity.st_mode) &&
        read_phrase_image(phrase_file_state.name, identity))
        return 0;
    empty_table();
    int fd = open_regular_file(phrase_file_state.name, &identity);
    if (fd < 0)
        return 1;
    // A file of the usual size comes in with one read.
    // Its block is not cleared: only the bytes read are ever looked at.
    static PhraseFileReader text;
    text.fd = fd;
    text.size = 0;
    text.at = 0;
    text.key_position = 0;
    text.failed = false;
    char line[PHRASE_LINE_MAX + 1];
    while (phrase_table.count < PHRASE_MAX && next_phrase_line(text, line)) {
        if (line[0] == '\0' || line[0] == '#')
            continue;
        if (parse_phrase_line(line, phrase_table.entries[phrase_table.count]) != 0) {
            phrase_message("Phrase file", phrase_file_state.name, "is invalid or is not compatible",
                           "with this version of Tavrel.");
            empty_table();
            close(fd);
            return 1;
        }
        ++phrase_table.count;
    }
    close(fd);
    // A read error is not the end of the file: the table would be silently short.
    if (text.failed) {
        empty_table();
        return 1;
    }
    rebuild_letter_index();
    if (image)
        write_phrase_image(phrase_file_state.name, identity);
    return 0;
}
