// The tallies, without a branch on each character: which one is a bracket is
// no pattern a processor can learn.
#include "text/tallies.h"

#include "text/token.h"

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
