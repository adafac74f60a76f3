// The character scrambler of the phrase file.
#pragma once

void reset_scramble();
unsigned char scramble_char(unsigned char c);
