// The character scrambler of the phrase file: each character is combined by
// exclusive-or with one byte of a fixed 20-byte key, the key position advancing.
#pragma once

constexpr int SCRAMBLE_KEY_SIZE = 20;

struct ScrambleState {
    int position;  // 0 to 19, the key byte used next
};

extern ScrambleState scramble_state;

// Start again at the first key byte (done when a file is opened).
void reset_scramble();
// The character combined with the current key byte; the position advances.
unsigned char scramble_char(unsigned char c);
