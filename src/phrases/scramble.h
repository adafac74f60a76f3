// The character scrambler of the phrase file: each character is combined by
// exclusive-or with one byte of a fixed 20-byte key, the key position advancing.
#pragma once
#include <cstddef>

constexpr int SCRAMBLE_KEY_SIZE = 20;

struct ScrambleState {
    int position;  // 0 to 19, the key byte used next
};

extern ScrambleState scramble_state;

// Start again at the first key byte (done when a file is opened).
void reset_scramble();
// The character combined with the current key byte; the position advances.
unsigned char scramble_char(unsigned char c);
// Unscrambles (or scrambles) bytes in place, the first with the key byte at
// position; returns the position for the byte after the last.
int unscramble_bytes(unsigned char* bytes, std::size_t size, int position);
