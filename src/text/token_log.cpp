// The token log's places and its search.
#include "text/token_log.h"

TokenLog token_log;

void clear_token_log()
{
    token_log.head = 0;
    token_log.count = 0;
    token_log.cursor = 0;
    token_log.from = 0;
}

int log_search(int64_t x)
{
    if (token_log.count == 0)
        return -1;
    if (x < token_log.from || x > logged(token_log.count - 1).image.start)
        return -1;
    int low = 0;
    int high = token_log.count - 1;  // logged(high) starts at or after x
    while (low < high) {
        int mid = (low + high) / 2;
        if (logged(mid).image.start >= x)
            high = mid;
        else
            low = mid + 1;
    }
    return log_serves(low, x) ? low : -1;
}

LoggedToken& log_next_place(int64_t served_from)
{
    TokenLog& log = token_log;
    if (log.count == TOKEN_LOG_SIZE) {
        // The oldest quarter goes at once, rather than one token per read:
        // the rest still reaches further back than any rewind or context.
        constexpr int DROP = TOKEN_LOG_SIZE / 4;
        int64_t dropped_end = logged(DROP - 1).facts.end;  // the separators after it stay served
        log.head = (log.head + DROP) & (TOKEN_LOG_SIZE - 1);
        log.count -= DROP;
        log.from = dropped_end;
    }
    LoggedToken& place = logged(log.count);
    place.served_from = served_from;
    return place;
}

LoggedToken* log_place(int64_t from)
{
    TokenLog& log = token_log;
    if (log.count > 0) {
        const LoggedToken& last = logged(log.count - 1);
        bool continues = from >= last.facts.end && from <= last.facts.after;
        if (!continues && from >= log.from && from <= last.facts.after)
            return &log.unlogged;
        // A read from the end of the token before up to the new one gives it.
        if (continues)
            return &log_next_place(last.facts.end);
        log.count = 0;
    }
    // A new stretch: a read from its start gives its first token.
    log.head = 0;
    log.from = from;
    return &log_next_place(from);
}
