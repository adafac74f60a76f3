// The document reader: one document as a stream of words, with re-reading by
// position and the bracket and quotation tallies. Its units: the document's
// bytes (document_bytes.h), the raw-token scan (token_scan.h), the word facts
// (word_facts.h), the token log (token_log.h) and the tallies (tallies.h).
#pragma once
#include "text/document_bytes.h"
#include "text/tallies.h"
#include "text/token.h"
#include <cstdint>

// Open a regular file for reading. Returns true on failure (nothing else
// changes but the name).
bool open_document(const char* name);
// Open standard input as a document named name (see open_standard_input_bytes).
bool open_standard_input(const char* name, bool& input_failed);
// Open length bytes in memory as a document named name (an editor's buffer):
// they must stay until the document is closed.
void open_document_memory(const char* name, const unsigned char* bytes, int64_t length);
// Open a document from any byte source (a markup document's prose).
void open_document_source(const char* name, const ByteSource& source);
void close_document();
bool document_is_open();
const char* document_name();
// Why the last open failed: its errno (see open_error_text).
int document_open_error();
int64_t document_length();
// Whether a read error ended the document early (known until another is opened).
bool document_read_error();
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
// The raw tokens (words and others) that the last read_token took: 1 when the
// word it gave stood right after the reading position it began at.
int last_read_consumed();
// The tallies of the bytes read so far.
const Tallies& document_tallies();
// The tallies of a document checked in parts, joined, for the balance check
// at its end.
void set_document_tallies(const Tallies& tallies);
// A document checked in parts, after reset_reader_state: the reading moves to
// begin, and only the raw tokens that start from begin up to end are tallied
// and told to the first-read hook. The words from end on can still be read
// (the rules look ahead), as can the words before begin (a report's context).
void read_part(int64_t begin, int64_t end);
// What the reader tells of each word the first time it gives it: the length of
// its norm, count_syllables and whether it ends a sentence. None when nullptr.
using FirstReadHook = void (*)(const Token& token, int norm_length, uint16_t syllables,
                               bool sentence_end);
void set_first_read_hook(FirstReadHook hook);
// The per-document reset of the tallies, positions, consumed count, the copy
// of the strict-words setting and the choice of the reading (ENCODING), which
// opening a document makes again.
void reset_reader_state();
// The sentence breaks of a markup document, in order, after reset_reader_state
// (which removes them): a word whose last kept character ends just before a
// break ends a sentence, for the counts and the rules, without a sentence mark.
// The breaks must stay until the document is closed.
void set_sentence_breaks(const int64_t* breaks, int64_t count);
// Where markup that stands in the place of words (a code span, a tag) begins in
// a markup document, in order; removed by reset_reader_state, kept as breaks are.
void set_hidden_words(const int64_t* starts, int64_t count);
// Whether next, after word that ends a sentence, begins the next sentence in
// the prose: always for plain text; in markup only after a sentence mark of
// word's own (a block's end is none) with no hidden word between them.
bool next_begins_sentence(const Token& word, const Token& next);
// How many bytes from the start of a document the ENCODING setting AUTO looks at.
constexpr int AUTO_DETECT_BYTES = 65536;
// Whether the open document is read as UTF-8.
bool document_read_as_utf8();
// The bytes of the document from offset on that the reader holds in memory:
// their count (0 when offset is not held), with *bytes pointing at the first.
// Sixty-four bytes past the last can be read (what they hold means nothing).
int64_t buffered_bytes(int64_t offset, const unsigned char** bytes);
// Up to size bytes of the document from offset on, held or not, the reading
// position left as it is: their count, 0 at the end, -1 on an error or with
// no document open.
int64_t read_document_at(int64_t offset, unsigned char* out, int64_t size);
// The word as the document holds it (curly quotes, the ellipsis as their UTF-8
// bytes) into out, which has room for TOKEN_BYTES_MAX + 1 bytes; returns its
// length. The token's text when the document cannot give the same word back.
int token_document_text(const Token& token, char* out);
// The same for a token whose text is known to be text_length long.
int token_document_text(const Token& token, int text_length, char* out);
