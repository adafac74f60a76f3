// Fuzz target: a pattern and a text (split at the first NUL, the text cut to the
// 39 characters of a word) through match_wildcard, compared with the plain
// backtracking walk the matcher must agree with. The walk is exponential in the
// number of stars, so it runs on a step budget and only a finished walk counts.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "rules/wildcard.h"

namespace {

constexpr size_t MAX_LEN = 256;
constexpr size_t TEXT_MAX = 39;
constexpr long STEP_BUDGET = 30000;

enum Walk { NO_MATCH, MATCH, OUT_OF_STEPS };

// The bytes a character takes by its first byte, as UTF-8 counts them (a byte
// that begins no sequence is one character).
int character_length(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    return lead >= 0xC2 && lead <= 0xDF ? 2 : 1;
}

bool inside_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Anchored at both ends; "*" any run of whole characters, the rest tried only
// where the text still has a character; "?" one character (its bytes up to the
// text's end), or nothing at the end of the text.
Walk walk(const char* p, const char* t, long& steps)
{
    while (*p) {
        if (--steps < 0)
            return OUT_OF_STEPS;
        if (*p == '*') {
            ++p;
            for (; *t; ++t) {
                if (!*p)
                    return MATCH;
                if (inside_character(*t))
                    continue;
                Walk rest = walk(p, t, steps);
                if (rest != NO_MATCH)
                    return rest;
            }
            return *p ? NO_MATCH : MATCH;
        }
        if (*p == '?') {
            ++p;
            for (int n = *t ? character_length(static_cast<unsigned char>(*t)) : 0; n > 0 && *t;
                 --n)
                ++t;
            continue;
        }
        if (*t != *p)
            return NO_MATCH;
        ++p;
        ++t;
    }
    return *t ? NO_MATCH : MATCH;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MAX_LEN)
        return -1;
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* nul = static_cast<const char*>(std::memchr(bytes, 0, size));
    std::string pattern(bytes, nul ? static_cast<size_t>(nul - bytes) : size);
    std::string text;
    if (nul) {
        const char* start = nul + 1;
        size_t rest = size - static_cast<size_t>(start - bytes);
        text.assign(start, strnlen(start, rest));
    }
    if (text.size() > TEXT_MAX)
        text.resize(TEXT_MAX);

    bool matched = match_wildcard(pattern.c_str(), text.c_str());
    long steps = STEP_BUDGET;
    Walk expected = walk(pattern.c_str(), text.c_str(), steps);
    if (expected != OUT_OF_STEPS)
        FUZZ_CHECK(matched == (expected == MATCH));
    // The matcher is pure: the same question gives the same answer.
    FUZZ_CHECK(match_wildcard(pattern.c_str(), text.c_str()) == matched);
    return 0;
}
