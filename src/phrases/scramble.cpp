// The scrambler.
#include "phrases/scramble.h"
void reset_scramble() {}
unsigned char scramble_char(unsigned char c) { return c; }
