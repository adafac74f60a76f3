// Bit helpers that the reader, the rules, the phrase table and the report share.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

// The first eight bytes of a token's text or norm (or of any eight bytes) as
// one number, the first character in the lowest byte: words compared eight
// characters at a time.
inline uint64_t first_eight_bytes(const char* chars)
{
    static_assert(std::endian::native == std::endian::little,
                  "the first character is the lowest byte of a load");
    uint64_t bytes;
    std::memcpy(&bytes, chars, sizeof bytes);
    return bytes;
}

// The set bits of a number, without a call (the baseline x86-64 has no
// instruction for it): the reader's masks and the line counts of -l.
constexpr int bit_count(uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
}
