// The document reader: one plain-text document as a stream of words, with
// re-reading by position, the bracket and quotation tallies, and the word tests
// that the rules and statistics share.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include "config/settings.h"

constexpr int TOKEN_TEXT_MAX = 39;
// Bytes asked of the file at a time: few enough system calls that reading
// costs little beside checking, few enough bytes that memory stays small.
constexpr int READER_BUFFER_SIZE = 16384;
// Bytes already read that the buffer keeps before the reading position, so that
// the rules' rewinds and the report context's step back are served from memory
// even after a look-ahead has passed a long stretch without words.
constexpr int READER_HISTORY_SIZE = 16384;
// Room for reads beyond the history, so that old bytes are moved out of the
// way only once in many reads.
constexpr int READER_SLACK_SIZE = 65536;
// The most bytes a word can take in the file: every character a 3-byte UTF-8
// punctuation mark.
constexpr int TOKEN_BYTES_MAX = 3 * TOKEN_TEXT_MAX;

// The characters stand first, on sixteen-byte boundaries, so that the reader
// writes them in whole sixteen-byte stores and a copy reads them back the same
// way: a load that straddles a smaller, fresher store waits for it to reach memory.
struct alignas(16) Token {
    char text[48];     // raw characters (UTF-8 punctuation as ASCII), at most 39
    char norm[48];     // lower-case letters and inner apostrophes, then zeros to byte 31 at least
    int64_t start;     // offset of the word's first character
    int64_t position;  // where the read began, before separators and skipped tokens
    int64_t end;       // offset just after the word's last kept character
    bool sentence_end;  // is_sentence_end, as the reader learnt it with the characters
};

// The first eight bytes of a token's text or norm (or of any eight bytes) as
// one number, the first character in the lowest byte: words compared eight
// characters at a time.
inline uint64_t first_eight_bytes(const char* chars) {
    static_assert(std::endian::native == std::endian::little,
                  "the first character is the lowest byte of a load");
    static_assert(sizeof(Token::norm) >= 8 && sizeof(Token::text) >= 8);
    uint64_t bytes;
    std::memcpy(&bytes, chars, sizeof bytes);
    return bytes;
}

// The set bits of a number, without a call (the baseline x86-64 has no
// instruction for it): the reader's masks and the line counts of -l.
constexpr int bit_count(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

struct DocumentReader {
    char name[PATH_CAPACITY];
    int fd;  // -1 when no document is open
    // The bytes from buffer_offset on, as reads of READER_BUFFER_SIZE bytes
    // brought them; when there is no room for another read, all but the last
    // READER_HISTORY_SIZE before the reading position are dropped.
    // (Some bytes of room after them let a word be copied in fixed-size steps.)
    unsigned char buffer[READER_HISTORY_SIZE + READER_SLACK_SIZE + READER_BUFFER_SIZE + 64];
    int64_t buffer_offset;  // file offset of buffer[0]
    int buffer_fill;
    int buffer_next;
    int64_t length;
    int64_t known_position;
    bool position_known;
    bool read_failed;  // a read error ended the document early
    bool strict_words;
    bool utf8_punctuation;     // copy of the setting, taken per document
    uint16_t consumed;         // raw tokens consumed by the last read_token
    int64_t counted_through;   // position of the last word recorded in the statistics
    int64_t tallied_through;   // offset just after the last raw token tallied
    int16_t paren_balance;
    int16_t brace_balance;
    int16_t bracket_balance;
    uint16_t quote_count;
    bool seek_pending;  // known_position is where the next byte comes from
};

// What a pass over the bytes learns of one raw token besides its text and norm.
struct RawFacts {
    int64_t end;    // just past its last byte (a dropped 40th character included)
    int64_t after;  // the reading position after it (its separator taken)
    uint8_t norm_length;
    uint8_t syllables;  // count_syllables
    bool word;          // is_word
    bool tally;         // holds a bracket or a double quotation mark
    bool sentence_end;  // a sentence mark ends it (the abbreviation test still to come)
};

// One raw token as a pass over the bytes found it, for reading it again: the
// token as read_token gives it (but its position) and the facts.
struct LoggedToken {
    Token image;
    RawFacts facts;
    int64_t served_from;  // a read from here up to image.start gives this token
};

constexpr int TOKEN_LOG_SIZE = 256;  // a power of two

// The raw tokens of the stretch read last, in document order, each read right
// after the one before. A read that starts at one of them (or in the separators
// before it) takes it from here instead of from the bytes: the phrase matcher
// gives back its look-ahead words (and the rules theirs after a report), and
// each report context reads 40 words again.
struct TokenLog {
    LoggedToken tokens[TOKEN_LOG_SIZE];  // a ring from head on
    int head;
    int count;
    int cursor;      // the token taken last, counted from head
    int64_t from;    // where the read of the first token began
};

extern TokenLog token_log;

extern DocumentReader reader;

// Open a regular file for reading. Returns true on failure (nothing else changes).
bool open_document(const char* name);
void close_document();
const char* document_name();
int64_t document_length();
// The next byte; false at the end of the document or after a read error.
bool read_char(char& c);
int64_t tell_position();
void seek_position(int64_t offset);
// The next word; false at the end of the document, with text and norm empty.
bool read_token(Token& token);
// The next words as up to max calls of read_token would give them (and leave
// the reader), as far as they are words read before and kept in the token log;
// their count, 0 when the next word must come from the bytes.
int read_words_again(Token* out, int max);
// Make the next read_token return this token again, if it lies behind the reader.
void rewind_to_token(const Token& token);
// The per-document reset of the tallies, positions, consumed count and the
// copies of the strict-words and UTF-8 punctuation settings.
void reset_reader_state();
// The bytes of the document from offset on that the reader holds in memory:
// their count (0 when offset is not held), with *bytes pointing at the first.
// Sixty-four bytes past the last can be read (what they hold means nothing).
int64_t buffered_bytes(int64_t offset, const unsigned char** bytes);
// The word as the document holds it (curly quotes, the ellipsis as their UTF-8
// bytes) into out, which has room for TOKEN_BYTES_MAX + 1 bytes; returns its
// length. The token's text when the document cannot give the same word back.
int token_document_text(const Token& token, char* out);
// token_document_text for documents read with UTF-8 punctuation.
int token_document_bytes(const Token& token, int text_length, char* out);
// The same for a token whose text is known to be text_length long.
inline int token_document_text(const Token& token, int text_length, char* out) {
    if (reader.utf8_punctuation) return token_document_bytes(token, text_length, out);
    // The text is the word as the document holds it. (A fixed-size copy of the
    // whole array: out has the room.)
    static_assert(sizeof token.text <= TOKEN_BYTES_MAX + 1);
    std::memcpy(out, token.text, sizeof token.text);
    out[text_length] = '\0';
    return text_length;
}
// The length of the token's text (at most TOKEN_TEXT_MAX).
int token_text_length(const Token& token);

// Build norm from text: its letters lower-cased, and every apostrophe but a final one.
void normalize_token(Token& token);

// The word tests, from a token's text and norm alone. (The reader learns the
// same facts as it reads the characters; a token it gives holds sentence_end.)
bool is_word(const Token& token);
uint16_t count_syllables(const Token& token);
bool is_abbreviation(const Token& token);
bool is_sentence_end(const Token& token);
