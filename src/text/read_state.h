// What the reader keeps between reads of words, beside the bytes and the token
// log: for the reader's own units and for tests that look inside.
#pragma once
#include "text/tallies.h"
#include <cstdint>

// What a look at the first bytes of the open document found, for ENCODING=AUTO.
enum class HeadLook : uint8_t { NOT_YET, NOT_UTF8, UTF8 };

struct ReadState {
    uint16_t consumed;        // raw tokens consumed by the last read_token
    int64_t tallied_through;  // offset just after the last raw token tallied
    // Where the part of a document checked in parts ends: the raw tokens that
    // start from here on are read but never tallied nor told to the first-read
    // hook (they are the next part's). INT64_MAX for a whole document.
    int64_t part_end = INT64_MAX;
    Tallies tallies;
    bool utf8;           // the document is read as UTF-8 (the setting, or what AUTO found)
    HeadLook head_look;  // made once a document, when AUTO first asks
    // The sentence breaks of a markup document (none for plain text), in order,
    // and the first one that a raw token scanned from here on can end at:
    // INT64_MAX when there is none, so that plain text pays one compare a token.
    const int64_t* breaks = nullptr;
    int64_t break_count = 0;
    int64_t next_break = INT64_MAX;
    // Where markup that stands in the place of words (code, a tag) begins
    // between the prose of a markup document, in order.
    const int64_t* hidden = nullptr;
    int64_t hidden_count = 0;
};

extern ReadState read_state;
