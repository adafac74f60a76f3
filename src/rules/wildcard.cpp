// Whole-word wildcard matching for the spelling tables, the statistics and the
// phrases. The walk is the plain backtracking one, but every (star, text position)
// pair that has failed once is remembered, so no pair is tried twice and a pattern
// with many stars costs pattern x text steps instead of exponential time.
#include "rules/wildcard.h"

#include <cstdint>
#include <cstring>

#include "text/document_reader.h"
#include "text/unicode_letters.h"

namespace {

// The remembered failures cover patterns of up to 120 characters and texts of up
// to 39 (every document word): one 64-bit row of text positions per pattern position.
constexpr size_t MEMO_PATTERN_MAX = 120;
constexpr size_t MEMO_TEXT_MAX = 39;

// Longer strings take the row-by-row evaluation below, which needs two rows of
// text positions and no table; texts up to this length are matched there.
constexpr size_t ROW_TEXT_MAX = 4095;
constexpr size_t ROW_WORDS = (ROW_TEXT_MAX + 1 + 63) / 64;

struct MemoMatch {
    const char* pattern;
    const char* text;
    // Rows are cleared only when their star is first reached, so a pattern that
    // fails at its first letter costs no table set-up.
    uint64_t touched[(MEMO_PATTERN_MAX + 64) / 64];
    uint64_t failed[MEMO_PATTERN_MAX];  // bit j of row i: the star at i fails from j on
};

bool row_touched(const MemoMatch& m, size_t star)
{
    return (m.touched[star / 64] >> (star % 64)) & 1u;
}

bool has_failed(const MemoMatch& m, size_t star, size_t j)
{
    return row_touched(m, star) && ((m.failed[star] >> j) & 1u);
}

void mark_failed(MemoMatch& m, size_t star, size_t from, size_t to)
{
    if (!row_touched(m, star)) {
        m.touched[star / 64] |= uint64_t{1} << (star % 64);
        m.failed[star] = 0;
    }
    for (size_t j = from; j < to; ++j)
        m.failed[star] |= uint64_t{1} << j;
}

// The length of s, or limit when s is at least that long. (The C library's
// strnlen looks at many bytes at once, where a walk would leave the processor
// to guess where every word ends.)
inline size_t bounded_length(const char* s, size_t limit) { return strnlen(s, limit); }

bool match_from(MemoMatch& m, size_t i, size_t j);

// Whether a character begins at byte j of a text: not inside the bytes of a
// UTF-8 character (a star stands for whole characters, so the rest of a
// pattern is tried at such places only).
inline bool at_character(const char* text, size_t j)
{
    return (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80;
}

// The bytes of the character "?" stands for at byte j (1 for ASCII), no
// further than the text's end.
inline size_t character_bytes(const char* text, size_t j)
{
    size_t n = static_cast<size_t>(utf8_length_of_lead(static_cast<unsigned char>(text[j])));
    size_t k = 1;
    while (k < n && text[j + k] != '\0')
        ++k;
    return k;
}

// The star at pattern position star, with the text from j on: the rest of the
// pattern is tried at every text position that still holds a character.
bool match_star(MemoMatch& m, size_t star, size_t j)
{
    size_t rest = star + 1;
    if (m.text[j] == '\0')
        return m.pattern[rest] == '\0';
    if (m.pattern[rest] == '\0')
        return true;
    // A letter right after the star can only match where the text holds it.
    char first = m.pattern[rest];
    bool literal = first != '*' && first != '?';
    size_t k = j;
    for (; m.text[k] != '\0'; ++k) {
        if (literal && m.text[k] != first)
            continue;
        if (!at_character(m.text, k))
            continue;
        // A failure from k on is a failure from every later position too.
        if (has_failed(m, star, k))
            break;
        if (match_from(m, rest, k))
            return true;
    }
    mark_failed(m, star, j, k);
    return false;
}

bool match_from(MemoMatch& m, size_t i, size_t j)
{
    for (;;) {
        char p = m.pattern[i];
        if (p == '\0')
            return m.text[j] == '\0';
        if (p == '*')
            return match_star(m, i, j);
        if (p == '?') {
            ++i;
            if (m.text[j] != '\0')
                j += character_bytes(m.text, j);  // at the end of the text "?" consumes nothing
            continue;
        }
        if (m.text[j] == '\0' || m.text[j] != p)
            return false;
        ++i;
        ++j;
    }
}

// A row holds, for one pattern position i, bit j set when the pattern from i
// matches the text from j. Rows are built from the pattern's end backwards.
struct Row {
    uint64_t bits[ROW_WORDS];
};

bool row_bit(const Row& r, size_t j) { return (r.bits[j / 64] >> (j % 64)) & 1u; }

void set_row_bit(Row& r, size_t j, bool on)
{
    uint64_t mask = uint64_t{1} << (j % 64);
    if (on)
        r.bits[j / 64] |= mask;
    else
        r.bits[j / 64] &= ~mask;
}

// The same results for strings beyond the table: pattern x text steps, two rows.
bool match_by_rows(const char* pattern, size_t plen, const char* text, size_t tlen)
{
    Row next{};
    Row cur{};
    set_row_bit(next, tlen, true);  // the empty pattern matches only the empty text
    for (size_t i = plen; i-- > 0;) {
        char p = pattern[i];
        bool rest_empty = pattern[i + 1] == '\0';
        set_row_bit(cur, tlen, p == '*' ? rest_empty : (p == '?' ? row_bit(next, tlen) : false));
        for (size_t j = tlen; j-- > 0;) {
            bool ok;
            if (p == '*')
                ok = rest_empty || (at_character(text, j) && row_bit(next, j)) ||
                     row_bit(cur, j + 1);
            else if (p == '?')
                ok = row_bit(next, j + character_bytes(text, j));
            else
                ok = text[j] == p && row_bit(next, j + 1);
            set_row_bit(cur, j, ok);
        }
        next = cur;
    }
    return row_bit(next, 0);
}

}  // namespace

bool match_wildcard(const char* pattern, const char* text)
{
    size_t plen = bounded_length(pattern, MEMO_PATTERN_MAX + 1);
    size_t tlen = bounded_length(text, MEMO_TEXT_MAX + 1);
    if (plen <= MEMO_PATTERN_MAX && tlen <= MEMO_TEXT_MAX) {
        MemoMatch m;
        m.pattern = pattern;
        m.text = text;
        for (uint64_t& row : m.touched)
            row = 0;
        return match_from(m, 0, 0);
    }
    plen = std::strlen(pattern);
    tlen = std::strlen(text);
    // No word of a document is this long; a longer text is refused rather than
    // matched in a table that would not fit on the stack.
    if (tlen > ROW_TEXT_MAX)
        return false;
    return match_by_rows(pattern, plen, text, tlen);
}

bool match_token(const char* pattern, const Token& token)
{
    return match_wildcard(pattern, token.norm);
}
