// A plain phrase-file text scrambled as the program stores it, for tests that write
// phrase files of their own.
#pragma once
#include <string>

#include "phrases/scramble.h"

inline std::string scrambled(const std::string& plain)
{
    std::string out = plain;
    reset_scramble();
    for (char& c : out)
        c = static_cast<char>(scramble_char(static_cast<unsigned char>(c)));
    return out;
}
