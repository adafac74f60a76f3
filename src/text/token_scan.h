// The scan of the document's bytes for raw tokens: runs of word characters, at
// most 39 of them kept, each with its word facts; and the same for documents
// read as UTF-8, whose letters of every script are word characters and whose
// typographic punctuation is taken as ASCII.
#pragma once
#include "text/document_bytes.h"
#include "text/word_facts.h"
#include <cstdint>

// The first position from i on (below fill) that holds a word character, or
// fill. Sixteen bytes at a time (the buffer has room to read past fill): how
// many separators stand between two words is no pattern a processor can learn.
inline int word_run_start(const unsigned char* bytes, int i, int fill)
{
    for (; i < fill; i += 16) {
        unsigned words = word_char_mask(load16(bytes + i));
        if (words != 0) {
            int start = i + __builtin_ctz(words);
            return start < fill ? start : fill;
        }
    }
    return fill;
}

// The first position from i on (below fill) that holds no word character, or fill.
inline int word_run_end(const unsigned char* bytes, int i, int fill)
{
    for (; i < fill; i += 16) {
        unsigned others = ~word_char_mask(load16(bytes + i)) & 0xFFFFu;
        if (others != 0) {
            int end = i + __builtin_ctz(others);
            return end < fill ? end : fill;
        }
    }
    return fill;
}

// Where the look for the end of a run from next stops: past room characters
// and one more (which, if it belongs to the run, is dropped), or at fill.
inline int run_limit(int next, int fill, int room)
{
    return fill - next > room + 1 ? next + room + 1 : fill;
}

// The common raw token: a run of word characters that starts at or after
// from in the buffer and ends, whole, before the last byte held (so its
// separator is held too). False for any other: next is where the run starts
// (the bytes held end when it is buffer_fill), end is unset.
inline bool find_whole_run(int from, int& next, int& end)
{
    const DocumentBytes& d = document_bytes;
    next = word_run_start(d.buffer, from, d.buffer_fill);
    if (next >= d.buffer_fill)
        return false;
    // A run is looked at no further than a token reaches (its characters and a
    // dropped 40th), however long it is: a line of a gigabyte of letters costs
    // no more per token than a word.
    end = word_run_end(d.buffer, next, run_limit(next, d.buffer_fill, TOKEN_TEXT_MAX));
    return end < d.buffer_fill && end - next <= TOKEN_TEXT_MAX;
}

// find_whole_run for UTF-8 reading: the run must be ASCII and so must the
// byte before it be (looked for from "from" on, bytes from 0x80 up among
// what is passed over) and the separator after it.
inline bool find_whole_ascii_run(int from, int& next, int& end)
{
    const DocumentBytes& d = document_bytes;
    for (next = from; next < d.buffer_fill; next += 16) {
        Bytes16 v = load16(d.buffer + next);
        unsigned found = word_char_mask(v) | mask_of(v);
        if (found != 0) {
            next += __builtin_ctz(found);
            break;
        }
    }
    if (next >= d.buffer_fill || d.buffer[next] >= 0x80)
        return false;
    end = word_run_end(d.buffer, next, run_limit(next, d.buffer_fill, TOKEN_TEXT_MAX));
    return end < d.buffer_fill && end - next <= TOKEN_TEXT_MAX && d.buffer[end] < 0x80;
}

// Take the common token into image and f: the run of word characters from
// next to end in the buffer, whole, and the separator after it (which the
// buffer holds).
inline void take_whole_run(Token& image, RawFacts& f, int next, int end)
{
    const unsigned char* chars = document_bytes.buffer + next;
    int64_t first = document_bytes.buffer_offset + next;
    int run = end - next;
    store_text(image, chars, run);
    document_bytes.buffer_next = end + 1;
    image.start = first;
    image.end = first + run;
    f.end = first + run;
    learn_raw_token(image, reinterpret_cast<const char*>(chars), run, f);
}

// Read one raw token from the reading position into image (text, norm, start
// and end) and f (but after): false when the document ended before any word
// character. With utf8, the document is read as UTF-8.
bool scan_raw_token(Token& image, RawFacts& f, bool utf8);

// The UTF-8 punctuation that documents read as UTF-8 take as its ASCII form.
struct Utf8Punctuation {
    unsigned char bytes[3];
    int length;
    const char* ascii;
};

// The form whose bytes stand at p (available bytes there), or nullptr.
const Utf8Punctuation* match_utf8_form(const unsigned char* p, int available);
