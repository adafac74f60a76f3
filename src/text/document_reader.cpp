// The reader's API: words from the token log when it holds them, else from the
// scan of the bytes; each raw token tallied once and each word told to the
// first-read hook once, the first time they are read.
#include "text/document_reader.h"

#include <algorithm>
#include <cstring>

#include "base/simd.h"
#include "config/settings.h"
#include "text/document_bytes.h"
#include "text/read_state.h"
#include "text/token_log.h"
#include "text/token_scan.h"
#include "text/unicode_letters.h"

constinit ReadState read_state{};

namespace {

FirstReadHook first_read_hook = nullptr;

// The image's sentence_end from the facts: a sentence mark at the end of an
// abbreviation ends no sentence. (Only words are given, so only theirs counts.)
inline void learn_sentence_end(LoggedToken& raw)
{
    raw.image.sentence_end =
        raw.facts.word && raw.facts.sentence_end && !is_abbreviation(raw.image);
}

// The first break at or after offset, for the scans from there on.
void find_next_break(int64_t offset)
{
    const int64_t* end = read_state.breaks + read_state.break_count;
    const int64_t* b = std::lower_bound(read_state.breaks, end, offset);
    read_state.next_break = b != end ? *b : INT64_MAX;
}

// A raw token that reaches the next break: a word that ends at it ends a sentence.
[[gnu::noinline]] void learn_sentence_break(LoggedToken& raw)
{
    if (raw.facts.word && raw.image.end == read_state.next_break)
        raw.image.sentence_end = true;
    find_next_break(raw.image.end + 1);
}

// A raw token just scanned into place: its sentence end, the reading position
// after it, and its place in the log.
inline void finish_scanned(LoggedToken& place)
{
    learn_sentence_end(place);
    if (place.image.end >= read_state.next_break) [[unlikely]]
        learn_sentence_break(place);
    place.facts.after = bytes_position();
    log_keep(&place);
}

// The place of each character of a tallied raw token. A character is a byte
// of the document unless UTF-8 punctuation stands for it: then the bytes it
// came from are walked, where the buffer still holds them.
void place_tallied_token(const LoggedToken& raw)
{
    const char* text = raw.image.text;
    const int64_t start = raw.image.start;
    if (!read_state.utf8) {
        place_tallied_text(read_state.tallies, text, start);
        return;
    }
    const unsigned char* held = nullptr;
    int64_t available = buffered_bytes(start, &held);
    int64_t at = 0;  // bytes from start
    for (int i = 0; text[i] != '\0';) {
        const Utf8Punctuation* form =
            at < available ? match_utf8_form(held + at, static_cast<int>(available - at)) : nullptr;
        if (form == nullptr) {
            place_tallied_char(read_state.tallies, text[i++], start + at, 1);
            ++at;
            continue;
        }
        for (const char* ascii = form->ascii; *ascii != '\0' && text[i] != '\0'; ++ascii)
            place_tallied_char(read_state.tallies, text[i++], start + at, form->length);
        at += form->length;
    }
}

// The tallies of a raw token read for the first time, and the bytes now tallied.
inline void tally_first_read(const LoggedToken& raw)
{
    if (raw.facts.tally) {
        tally_text(read_state.tallies, raw.image.text);
        place_tallied_token(raw);
    }
    read_state.tallied_through = raw.facts.end;
}

// Leave the reader as a read that gave logged token k leaves it: k at the
// cursor, the reading position just after it.
inline void stand_after(int k)
{
    token_log.cursor = k;
    bytes_seek(logged(k).facts.after);
}

// The text and norm of UTF-8 reading beyond their first bytes.
[[gnu::noinline]] void give_long_image(const Token& image, Token& token)
{
    std::memcpy(token.text + TOKEN_SHORT_BYTES, image.text + TOKEN_SHORT_BYTES,
                sizeof token.text - TOKEN_SHORT_BYTES);
    std::memcpy(token.norm + TOKEN_SHORT_BYTES, image.norm + TOKEN_SHORT_BYTES,
                sizeof token.norm - TOKEN_SHORT_BYTES);
}

// A logged token's image as a read from position gives it. The offsets are
// copied one by one, as the reader stored them: a wider load that straddles
// fresh stores would wait for them to reach memory. Wide (UTF-8 reading)
// copies a text or norm longer than code page 437 reading ever makes whole.
template <bool Wide>
inline void give_image(const Token& image, int64_t position, Token& token)
{
    std::memcpy(token.text, image.text, TOKEN_SHORT_BYTES);
    std::memcpy(token.norm, image.norm, TOKEN_SHORT_BYTES);
    if (Wide && (image.text[TOKEN_SHORT_BYTES - 1] | image.norm[TOKEN_SHORT_BYTES - 1]) != 0)
        give_long_image(image, token);
    token.start = image.start;
    token.end = image.end;
    token.sentence_end = image.sentence_end;
    token.plain = image.plain;
    token.position = position;
}

// Give the word raw as a read from position gives it, told to the hook when
// this is its first read.
template <bool Wide>
inline void give_word(const LoggedToken& raw, int64_t position, bool first_read, Token& token)
{
    give_image<Wide>(raw.image, position, token);
    if (first_read && first_read_hook != nullptr)
        first_read_hook(token, raw.facts.norm_length, raw.facts.syllables, token.sentence_end);
}

// Give logged word k, already tallied and counted, as a read from position
// that took consumed raw tokens (the word's own among them) gives it.
template <bool Wide>
inline void give_logged_word(int k, int64_t position, uint16_t consumed, Token& token)
{
    stand_after(k);
    read_state.consumed = consumed;
    give_image<Wide>(logged(k).image, position, token);
}

// The raw token that a read from here gives: from the log when it holds it,
// else from the bytes (and kept in the log). nullptr at the end of the document.
// k is the logged token that the read gives, -1 for none, or NOT_NEAR_CURSOR.
[[gnu::always_inline]] inline const LoggedToken* next_raw_token(int64_t here, int k)
{
    if (k == NOT_NEAR_CURSOR)
        k = log_search(here);
    if (k >= 0) {
        stand_after(k);
        return &logged(k);
    }
    // A scan after a seek back finds its breaks again (markup documents only).
    if (read_state.break_count != 0)
        find_next_break(here);
    LoggedToken* place = log_place(here);
    if (!scan_raw_token(place->image, place->facts, read_state.utf8))
        return nullptr;
    finish_scanned(*place);
    return place;
}

void give_end(Token& token, int64_t position)
{
    token.position = position;
    token.start = bytes_position();
    token.end = token.start;
    token.text[0] = '\0';
    std::memset(token.norm, 0, TOKEN_SHORT_BYTES);
    token.sentence_end = false;
    token.plain = false;
}

// read_token from position on, the raw tokens before here already taken; k is
// the logged token that a read from here gives, -1 for none, or NOT_NEAR_CURSOR.
template <bool Wide>
[[gnu::noinline]] bool read_token_on(Token& token, int64_t position, int64_t here, int k)
{
    for (;;) {
        const LoggedToken* raw = next_raw_token(here, k);
        if (raw == nullptr) {
            give_end(token, position);
            return false;
        }
        // Each byte is tallied once, in reading order, however often it is read.
        bool first_read = raw->image.start >= read_state.tallied_through &&
                          raw->image.start < read_state.part_end;
        if (first_read)
            tally_first_read(*raw);
        ++read_state.consumed;
        here = raw->facts.after;
        if (raw->facts.word) {
            give_word<Wide>(*raw, position, first_read, token);
            return true;
        }
        k = log_find(here);
    }
}

template <bool Wide>
bool read_token_from(Token& token, int64_t position, int k)
{
    read_state.consumed = 0;
    return read_token_on<Wide>(token, position, position, k);
}

// read_token for the read that most words have: the first read of the raw
// token right after the last one logged, whole among the bytes held. The steps
// of the general path for that case, without its tests of every other case.
// False, with nothing changed, for any other read; else true, with what
// read_token returns in more.
template <bool Wide>
[[gnu::always_inline]] inline bool read_next_token_quickly(Token& token, bool& more)
{
    if (token_log.count == 0)
        return false;
    const LoggedToken& last = logged(token_log.count - 1);
    int64_t position = bytes_position();
    int64_t at = position - document_bytes.buffer_offset;
    if (position != last.facts.after ||
        static_cast<uint64_t>(at) > static_cast<uint64_t>(document_bytes.buffer_fill))
        return false;
    int next = 0;
    int end = 0;
    bool whole = Wide ? find_whole_ascii_run(static_cast<int>(at), next, end)
                      : find_whole_run(static_cast<int>(at), next, end);
    int64_t start = document_bytes.buffer_offset + next;
    if (!whole || start < read_state.tallied_through || start >= read_state.part_end)
        return false;

    LoggedToken& place = log_next_place(last.facts.end);
    document_bytes.seek_pending = false;
    document_bytes.position_known = false;
    take_whole_run(place.image, place.facts, next, end);
    finish_scanned(place);
    tally_first_read(place);
    read_state.consumed = 1;
    if (place.facts.word) {
        give_word<Wide>(place, position, true, token);
        more = true;
    } else {
        // No logged token starts past this one: the rest of the read comes from the bytes.
        more = read_token_on<Wide>(token, position, place.facts.after, -1);
    }
    return true;
}

// Whether the first bytes of the open document call for UTF-8 reading: they
// are valid UTF-8 (a character cut at their end is given the benefit of the
// doubt) and hold a byte from 0x80 up.
bool looks_like_utf8()
{
    const unsigned char* head = nullptr;
    int64_t n = document_head(AUTO_DETECT_BYTES, &head);
    if (n <= 0)
        return false;
    // Most text is ASCII, UTF-8 documents too: sixteen bytes at a look for one
    // from 0x80 up.
    bool high = false;
    for (int64_t i = 0; i < n;) {
        if (i + 16 <= n && mask_of(load16(head + i)) == 0) {
            i += 16;
            continue;
        }
        if (head[i] < 0x80) {
            ++i;
            continue;
        }
        high = true;
        int32_t code = 0;
        int left = static_cast<int>(n - i);
        int size = decode_utf8(head + i, left, code);
        if (size < 0) {
            bool cut = n == AUTO_DETECT_BYTES && left < utf8_length_of_lead(head[i]);
            return cut;
        }
        i += size;
    }
    return high;
}

// The reading of the open document (or of the next one) from the setting.
void choose_reading()
{
    int chosen = encoding();
    if (chosen == ENCODING_AUTO && document_bytes.open) {
        if (read_state.head_look == HeadLook::NOT_YET)
            read_state.head_look = looks_like_utf8() ? HeadLook::UTF8 : HeadLook::NOT_UTF8;
        read_state.utf8 = read_state.head_look == HeadLook::UTF8;
    } else {
        read_state.utf8 = chosen == ENCODING_UTF8;
    }
}

// A document just opened: nothing is known of its bytes yet.
void begin_reading()
{
    read_state.head_look = HeadLook::NOT_YET;
    choose_reading();
    clear_token_log();
}

}  // namespace

bool open_document(const char* name)
{
    if (open_file_bytes(name))
        return true;
    begin_reading();
    return false;
}

bool open_standard_input(const char* name, bool& input_failed)
{
    if (open_standard_input_bytes(name, input_failed))
        return true;
    begin_reading();
    return false;
}

void open_document_memory(const char* name, const unsigned char* bytes, int64_t length)
{
    open_bytes(name, memory_source(bytes, length));
    begin_reading();
}

void open_document_source(const char* name, const ByteSource& source)
{
    open_bytes(name, source);
    begin_reading();
}

bool document_read_as_utf8() { return read_state.utf8; }

void close_document()
{
    close_bytes();
    clear_token_log();
}

bool read_char(char& c)
{
    unsigned char byte;
    if (!next_byte(byte))
        return false;
    c = static_cast<char>(byte);
    return true;
}

int64_t tell_position() { return bytes_position(); }

void seek_position(int64_t offset) { bytes_seek(offset); }

namespace {

// read_token but for the quick path of code page 437 reading.
template <bool Wide>
bool read_token_as(Token& token)
{
    int64_t position = bytes_position();
    // A read past the log, as every first read is, needs no search: no logged
    // token starts at or after it.
    if (token_log.count == 0 || position > logged(token_log.count - 1).image.start)
        return read_token_from<Wide>(token, position, -1);
    // The common read again: a word near the log's cursor, its bytes tallied
    // and the word counted when it was first read.
    int k = log_near_cursor(position);
    if (k != NOT_NEAR_CURSOR && logged(k).facts.word &&
        logged(k).image.start < read_state.tallied_through) {
        give_logged_word<Wide>(k, position, 1, token);
        return true;
    }
    return read_token_from<Wide>(token, position, k);
}

[[gnu::noinline]] bool read_token_utf8(Token& token)
{
    bool more;
    if (read_next_token_quickly<true>(token, more))
        return more;
    return read_token_as<true>(token);
}

template <bool Wide>
int read_words_again_as(Token* out, int max)
{
    // Each read begins where the word read last ended, so each comes from the
    // logged token after the one before, with no search of the log.
    int k = token_log.cursor;
    if (!document_bytes.position_known || k >= token_log.count ||
        document_bytes.known_position != logged(k).facts.after)
        return 0;
    int64_t position = document_bytes.known_position;  // where the read of the next word begins
    int64_t here = position;
    uint16_t consumed = 0;
    int n = 0;
    while (n < max && log_serves(k + 1, here) &&
           logged(k + 1).image.start < read_state.tallied_through) {
        const LoggedToken& t = logged(++k);
        ++consumed;
        here = t.facts.after;
        if (!t.facts.word)
            continue;
        give_logged_word<Wide>(k, position, consumed, out[n++]);
        position = here;
        consumed = 0;
    }
    return n;
}

}  // namespace

bool read_token(Token& token)
{
    // UTF-8 reading has its own instance of the path, which copies long words
    // whole, and whose quick path takes only words of ASCII.
    if (read_state.utf8)
        return read_token_utf8(token);
    bool more;
    if (read_next_token_quickly<false>(token, more))
        return more;
    return read_token_as<false>(token);
}

int read_words_again(Token* out, int max)
{
    return read_state.utf8 ? read_words_again_as<true>(out, max)
                           : read_words_again_as<false>(out, max);
}

void rewind_to_token(const Token& token)
{
    if (static_cast<uint64_t>(bytes_position()) > static_cast<uint64_t>(token.position))
        bytes_seek(token.position);
}

int last_read_consumed() { return read_state.consumed; }

const Tallies& document_tallies() { return read_state.tallies; }

void set_document_tallies(const Tallies& tallies) { read_state.tallies = tallies; }

void read_part(int64_t begin, int64_t end)
{
    bytes_seek(begin);
    read_state.tallied_through = begin;
    read_state.part_end = end;
}

void set_first_read_hook(FirstReadHook hook) { first_read_hook = hook; }

void reset_reader_state()
{
    read_state.tallies = Tallies{};
    read_state.tallied_through = 0;
    read_state.part_end = INT64_MAX;
    read_state.consumed = 0;
    strict_word_test = strict_words();
    choose_reading();
    read_state.breaks = nullptr;
    read_state.break_count = 0;
    read_state.next_break = INT64_MAX;
    read_state.hidden = nullptr;
    read_state.hidden_count = 0;
    clear_token_log();
}

void set_sentence_breaks(const int64_t* breaks, int64_t count)
{
    read_state.breaks = breaks;
    read_state.break_count = count;
    find_next_break(0);
}

void set_hidden_words(const int64_t* starts, int64_t count)
{
    read_state.hidden = starts;
    read_state.hidden_count = count;
}

bool next_begins_sentence(const Token& word, const Token& next)
{
    if (read_state.break_count == 0 && read_state.hidden_count == 0)
        return true;
    const int64_t* end = read_state.hidden + read_state.hidden_count;
    const int64_t* h = std::lower_bound(read_state.hidden, end, word.end);
    return is_sentence_end(word) && (h == end || *h >= next.start);
}
