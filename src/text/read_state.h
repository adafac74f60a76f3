// What the reader keeps between reads of words, beside the bytes and the token
// log: for the reader's own units and for tests that look inside.
#pragma once
#include "text/tallies.h"
#include <cstdint>

struct ReadState {
    uint16_t consumed;        // raw tokens consumed by the last read_token
    int64_t tallied_through;  // offset just after the last raw token tallied
    Tallies tallies;
    bool utf8;  // the document is read as UTF-8 (the setting, or what AUTO found)
};

extern ReadState read_state;
