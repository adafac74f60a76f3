// The token log: the raw tokens of the stretch read last, in document order,
// each read right after the one before. A read that starts at one of them (or
// in the separators before it) takes it from here instead of from the bytes:
// the phrase matcher gives back its look-ahead words (and the rules theirs
// after a report), and each report context reads 40 words again.
#pragma once
#include "text/token.h"
#include "text/word_facts.h"
#include <cstdint>

// One raw token as a pass over the bytes found it, for reading it again: the
// token as read_token gives it (but its position) and the facts.
// (Three times 128 bytes: the log's index is then found by two quick steps.)
struct alignas(128) LoggedToken {
    Token image;
    RawFacts facts;
    int64_t served_from;  // a read from here up to image.start gives this token
};
static_assert(sizeof(LoggedToken) == 384);

constexpr int TOKEN_LOG_SIZE = 256;  // a power of two

struct TokenLog {
    LoggedToken tokens[TOKEN_LOG_SIZE];  // a ring from head on
    int head;
    int count;
    int cursor;    // the token taken last, counted from head
    int64_t from;  // where the read of the first token began
    // A raw token read from the bytes that does not go into the log (a read
    // begun inside a logged token gives a tail of it).
    LoggedToken unlogged;
};

extern TokenLog token_log;

void clear_token_log();

inline LoggedToken& logged(int k)
{
    return token_log.tokens[(token_log.head + k) & (TOKEN_LOG_SIZE - 1)];
}

// Whether a read from x gives logged token k: x lies after the token before it
// (in the separators between the two) and not past k's first byte.
inline bool log_serves(int k, int64_t x)
{
    if (static_cast<unsigned>(k) >= static_cast<unsigned>(token_log.count))
        return false;
    const LoggedToken& t = logged(k);
    return x <= t.image.start && x >= t.served_from;
}

// The logged token that a read from x gives when none near the cursor does
// (a binary search of the log), or -1.
int log_search(int64_t x);

// Stands for a read that no logged token near the cursor gives.
constexpr int NOT_NEAR_CURSOR = -2;

// The logged token near the cursor that a read from x gives: at the cursor (a
// word given back), just after it (reading on through words read before) or
// just before it (the phrase matcher read two words ahead and gave both back);
// else NOT_NEAR_CURSOR. At most one logged token serves a read.
inline int log_near_cursor(int64_t x)
{
    int k = token_log.cursor;
    if (log_serves(k, x))
        return k;
    if (log_serves(k + 1, x))
        return k + 1;
    if (log_serves(k - 1, x))
        return k - 1;
    return NOT_NEAR_CURSOR;
}

// The logged token that a read from x gives, or -1.
inline int log_find(int64_t x)
{
    int k = log_near_cursor(x);
    return k != NOT_NEAR_CURSOR ? k : log_search(x);
}

// The next place of the log, for the raw token read right after the last one
// logged (or, with served_from, the first of a new stretch), the oldest
// quarter dropped when the log is full.
LoggedToken& log_next_place(int64_t served_from);

// Where a raw token read from `from` goes: the next place of the log when it
// continues the logged stretch (or starts a new one outside it), else the
// unlogged place.
LoggedToken* log_place(int64_t from);

// Keep the raw token just read into place (where log_place put it) as the
// log's newest, and the cursor at it.
inline void log_keep(const LoggedToken* place)
{
    if (place == &token_log.unlogged)
        return;
    token_log.cursor = token_log.count;
    ++token_log.count;
}
