// The tallies, without a branch on each character: which one is a bracket is
// no pattern a processor can learn.
#include "text/tallies.h"

#include "text/token.h"

#include <algorithm>
#include <initializer_list>

namespace {

// What each character adds to the four tallies: the round, curly and square
// brackets' balances and the double quotation marks, one 16-bit lane each, on
// top of 0x100 in every lane, so that a lane never borrows from the next.
struct TallySteps {
    uint64_t of[256];
};

constexpr TallySteps make_tally_steps()
{
    TallySteps t{};
    for (int c = 0; c < 256; ++c) {
        int steps[4] = {(c == '(') - (c == ')'), (c == '{') - (c == '}'), (c == '[') - (c == ']'),
                        c == '"'};
        uint64_t lanes = 0;
        for (int lane = 0; lane < 4; ++lane)
            lanes |= static_cast<uint64_t>(0x100 + steps[lane]) << (16 * lane);
        t.of[c] = lanes;
    }
    return t;
}

constexpr TallySteps TALLY_STEPS = make_tally_steps();
static_assert(TOKEN_TEXT_BYTES * 0x101 < 0x10000, "a token's steps fit in a lane");

}  // namespace

void tally_text(Tallies& tallies, const char* text)
{
    uint64_t sum = 0;
    int n = 0;
    for (; text[n] != '\0'; ++n)
        sum += TALLY_STEPS.of[static_cast<unsigned char>(text[n])];
    auto lane = [&](int i) { return static_cast<int>((sum >> (16 * i)) & 0xFFFF) - 0x100 * n; };
    tallies.paren_balance = static_cast<int16_t>(tallies.paren_balance + lane(0));
    tallies.brace_balance = static_cast<int16_t>(tallies.brace_balance + lane(1));
    tallies.bracket_balance = static_cast<int16_t>(tallies.bracket_balance + lane(2));
    tallies.quote_count = static_cast<uint16_t>(tallies.quote_count + lane(3));
}

namespace {

void place_open(BracketPlaces& places, int64_t offset)
{
    if (places.open++ == 0)
        places.first_open = offset;
}

void place_close(BracketPlaces& places, int64_t offset)
{
    if (places.open > 0) {
        if (--places.open == 0)
            places.first_open = -1;
        return;
    }
    if (places.extra_closes == 0)
        places.first_extra_close = offset;
    if (places.extra_closes < KEPT_EXTRA_CLOSES)
        places.kept_extra[places.extra_closes] = offset;
    ++places.extra_closes;
}

// One kind of bracket over two stretches: the part's closing brackets that
// found none open close those the first left open, innermost first.
bool join_places(BracketPlaces& whole, const BracketPlaces& part)
{
    int64_t closed = part.extra_closes < whole.open ? part.extra_closes : whole.open;
    int64_t left_over = part.extra_closes - closed;  // still finding none open
    if (whole.extra_closes == 0 && left_over > 0 && closed >= KEPT_EXTRA_CLOSES)
        return false;
    BracketPlaces joined;
    joined.open = static_cast<int32_t>(whole.open - closed + part.open);
    joined.first_open = whole.open > part.extra_closes ? whole.first_open : part.first_open;
    joined.extra_closes = whole.extra_closes + left_over;
    joined.first_extra_close = whole.extra_closes > 0 ? whole.first_extra_close
                               : left_over > 0        ? part.kept_extra[closed]
                                                      : -1;
    int64_t kept = whole.extra_closes < KEPT_EXTRA_CLOSES ? whole.extra_closes : KEPT_EXTRA_CLOSES;
    std::copy(whole.kept_extra, whole.kept_extra + kept, joined.kept_extra);
    for (int64_t i = closed;
         i < part.extra_closes && i < KEPT_EXTRA_CLOSES && kept < KEPT_EXTRA_CLOSES; ++i)
        joined.kept_extra[kept++] = part.kept_extra[i];
    whole = joined;
    return true;
}

// The characters whose places are noted: the brackets and the double quotation mark.
struct PlacedChars {
    bool of[256];
};

constexpr PlacedChars make_placed_chars()
{
    PlacedChars p{};
    for (unsigned char c : {'(', ')', '{', '}', '[', ']', '"'})
        p.of[c] = true;
    return p;
}

constexpr PlacedChars PLACED_CHARS = make_placed_chars();

}  // namespace

void place_tallied_text(Tallies& tallies, const char* text, int64_t start)
{
    for (int i = 0; text[i] != '\0'; ++i)
        if (PLACED_CHARS.of[static_cast<unsigned char>(text[i])])
            place_tallied_char(tallies, text[i], start + i, 1);
}

bool join_tallies(Tallies& whole, const Tallies& part)
{
    Tallies joined = whole;
    if (!join_places(joined.paren, part.paren) || !join_places(joined.brace, part.brace) ||
        !join_places(joined.bracket, part.bracket))
        return false;
    joined.paren_balance = static_cast<int16_t>(whole.paren_balance + part.paren_balance);
    joined.brace_balance = static_cast<int16_t>(whole.brace_balance + part.brace_balance);
    joined.bracket_balance = static_cast<int16_t>(whole.bracket_balance + part.bracket_balance);
    joined.quote_count = static_cast<uint16_t>(whole.quote_count + part.quote_count);
    if (part.last_quote >= 0) {
        joined.last_quote = part.last_quote;
        joined.last_quote_length = part.last_quote_length;
    }
    whole = joined;
    return true;
}

void place_tallied_char(Tallies& tallies, char c, int64_t offset, int bytes)
{
    switch (c) {
    case '(': place_open(tallies.paren, offset); break;
    case ')': place_close(tallies.paren, offset); break;
    case '{': place_open(tallies.brace, offset); break;
    case '}': place_close(tallies.brace, offset); break;
    case '[': place_open(tallies.bracket, offset); break;
    case ']': place_close(tallies.bracket, offset); break;
    case '"':
        tallies.last_quote = offset;
        tallies.last_quote_length = static_cast<int8_t>(bytes);
        break;
    default: break;
    }
}
