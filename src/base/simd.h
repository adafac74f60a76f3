// Sixteen bytes looked at together: the only place that knows the processor's
// vector instructions. Each operation has a plain form beside it, built when
// the processor has no SSE2 or the build turns vectors off (TAVREL_SIMD=OFF),
// and both give the same results, so the code on top is written once.
#pragma once
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(TAVREL_NO_SIMD)
#define TAVREL_SSE2 1
#include <emmintrin.h>
#else
#define TAVREL_SSE2 0
#endif

#if TAVREL_SSE2
using Bytes16 = __m128i;

inline Bytes16 load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store16(void* p, Bytes16 v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline Bytes16 zero16() { return _mm_setzero_si128(); }
inline Bytes16 or16(Bytes16 a, Bytes16 b) { return _mm_or_si128(a, b); }
inline Bytes16 and16(Bytes16 a, Bytes16 b) { return _mm_and_si128(a, b); }
// Each byte of a less that of b, wrapping: an all-ones byte of b adds one.
inline Bytes16 sub16(Bytes16 a, Bytes16 b) { return _mm_sub_epi8(a, b); }
// The sixteen bytes added up.
inline uint32_t byte_sum16(Bytes16 v)
{
    __m128i halves = _mm_sad_epu8(v, _mm_setzero_si128());
    return static_cast<uint32_t>(_mm_cvtsi128_si32(halves) +
                                 _mm_cvtsi128_si32(_mm_unpackhi_epi64(halves, halves)));
}
// Sixteen copies of one byte.
inline Bytes16 splat16(unsigned char c) { return _mm_set1_epi8(static_cast<char>(c)); }
// Each byte from a where the mask's byte is all ones, else from b.
inline Bytes16 select16(Bytes16 mask, Bytes16 a, Bytes16 b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
// Every byte OR 0x20: a letter lowered, the apostrophe (0x27) as it is.
inline Bytes16 lower16(Bytes16 v) { return _mm_or_si128(v, _mm_set1_epi8(0x20)); }
// Bit i: byte i of each vector is one of the bytes compared.
inline unsigned mask_of(Bytes16 v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
inline Bytes16 equal16(Bytes16 v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
inline unsigned equal_mask(Bytes16 v, char c) { return mask_of(equal16(v, c)); }
// Bit i: byte i is a word character (0x21 to 0x7E but the hyphen): above 0x20
// as signed bytes (0x21 to 0x7F), but neither 0x7F nor the hyphen.
inline unsigned word_char_mask(Bytes16 v)
{
    __m128i not_word = _mm_or_si128(equal16(v, 0x7F), equal16(v, '-'));
    return mask_of(_mm_andnot_si128(not_word, _mm_cmpgt_epi8(v, _mm_set1_epi8(0x20))));
}
// Bit i: byte i is printable ASCII (0x20 to 0x7E): above 0x1F as signed bytes,
// but not 0x7F.
inline unsigned printable_mask(Bytes16 v)
{
    return mask_of(_mm_andnot_si128(equal16(v, 0x7F), _mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F))));
}
// Bit i: byte i of lowered bytes is a letter, from 'a' to 'z' as signed bytes
// (bytes from 0x80 up are below).
inline unsigned letter_mask(Bytes16 lower)
{
    return mask_of(_mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                 _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1))));
}
// Bit i: byte i of lowered bytes is a, e, i, o, u or y.
inline unsigned vowel_mask(Bytes16 lower)
{
    return mask_of(
        _mm_or_si128(_mm_or_si128(_mm_or_si128(equal16(lower, 'a'), equal16(lower, 'e')),
                                  _mm_or_si128(equal16(lower, 'i'), equal16(lower, 'o'))),
                     _mm_or_si128(equal16(lower, 'u'), equal16(lower, 'y'))));
}
#else
struct Bytes16 {
    unsigned char b[16];
};

inline Bytes16 load16(const void* p)
{
    Bytes16 v;
    std::memcpy(v.b, p, sizeof v.b);
    return v;
}
inline void store16(void* p, Bytes16 v) { std::memcpy(p, v.b, sizeof v.b); }
inline Bytes16 zero16() { return Bytes16{}; }
inline Bytes16 or16(Bytes16 a, Bytes16 b)
{
    for (int i = 0; i < 16; ++i)
        a.b[i] |= b.b[i];
    return a;
}
inline Bytes16 and16(Bytes16 a, Bytes16 b)
{
    for (int i = 0; i < 16; ++i)
        a.b[i] &= b.b[i];
    return a;
}
inline Bytes16 sub16(Bytes16 a, Bytes16 b)
{
    for (int i = 0; i < 16; ++i)
        a.b[i] = static_cast<unsigned char>(a.b[i] - b.b[i]);
    return a;
}
inline uint32_t byte_sum16(Bytes16 v)
{
    uint32_t sum = 0;
    for (unsigned char c : v.b)
        sum += c;
    return sum;
}
inline Bytes16 splat16(unsigned char c)
{
    Bytes16 v;
    std::memset(v.b, c, sizeof v.b);
    return v;
}
inline Bytes16 select16(Bytes16 mask, Bytes16 a, Bytes16 b)
{
    for (int i = 0; i < 16; ++i)
        a.b[i] = static_cast<unsigned char>((mask.b[i] & a.b[i]) | (~mask.b[i] & b.b[i]));
    return a;
}
inline Bytes16 lower16(Bytes16 v)
{
    for (unsigned char& c : v.b)
        c |= 0x20;
    return v;
}
// Bit i: byte i is wanted.
template <typename Test>
inline unsigned mask_where(const Bytes16& v, Test wanted)
{
    unsigned mask = 0;
    for (int i = 0; i < 16; ++i)
        mask |= static_cast<unsigned>(wanted(v.b[i])) << i;
    return mask;
}
inline unsigned mask_of(Bytes16 v)
{
    return mask_where(v, [](unsigned char b) { return (b & 0x80) != 0; });
}
inline Bytes16 equal16(Bytes16 v, char c)
{
    for (unsigned char& b : v.b)
        b = b == static_cast<unsigned char>(c) ? 0xFF : 0;
    return v;
}
inline unsigned equal_mask(Bytes16 v, char c) { return mask_of(equal16(v, c)); }
inline unsigned word_char_mask(Bytes16 v)
{
    return mask_where(v, [](unsigned char b) { return b >= 0x21 && b <= 0x7E && b != '-'; });
}
inline unsigned printable_mask(Bytes16 v)
{
    return mask_where(v, [](unsigned char b) { return b >= 0x20 && b <= 0x7E; });
}
inline unsigned letter_mask(Bytes16 lower)
{
    return mask_where(lower, [](unsigned char b) { return b >= 'a' && b <= 'z'; });
}
inline unsigned vowel_mask(Bytes16 lower)
{
    return mask_where(lower, [](unsigned char b) {
        return b == 'a' || b == 'e' || b == 'i' || b == 'o' || b == 'u' || b == 'y';
    });
}
#endif

// 48 bytes of all ones, then 48 zero bytes: sixteen of them from the right
// place keep the first n bytes of a load.
struct ByteMasks {
    unsigned char bytes[96];
};

constexpr ByteMasks make_byte_masks()
{
    ByteMasks t{};
    for (int i = 0; i < 48; ++i)
        t.bytes[i] = 0xFF;
    return t;
}

alignas(16) inline constexpr ByteMasks BYTE_MASKS = make_byte_masks();

// Sixteen bytes, of which the first n are all ones: none when n is 0 or less
// (down to -32), all when n is 16 or more (up to 48).
inline Bytes16 first_bytes(int n) { return load16(BYTE_MASKS.bytes + 48 - n); }
