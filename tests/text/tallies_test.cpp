// The bracket and quotation tallies of a text read in two stretches, each from
// a fresh start, joined: the same as those of the text read whole, or a refusal
// where a place the joining needs was not kept.
#include <gtest/gtest.h>

#include <string>

#include "text/tallies.h"

namespace {

// The tallies of text, each character at its offset from start on.
Tallies tallied(const std::string& text, int64_t start, Tallies tallies = Tallies{})
{
    for (size_t i = 0; i < text.size(); ++i) {
        char one[2] = {text[i], '\0'};
        tally_text(tallies, one);
        place_tallied_char(tallies, text[i], start + static_cast<int64_t>(i), 1);
    }
    return tallies;
}

void expect_same_places(const BracketPlaces& a, const BracketPlaces& b)
{
    EXPECT_EQ(a.first_open, b.first_open);
    EXPECT_EQ(a.first_extra_close, b.first_extra_close);
    EXPECT_EQ(a.open, b.open);
    EXPECT_EQ(a.extra_closes, b.extra_closes);
}

void expect_same(const Tallies& a, const Tallies& b)
{
    EXPECT_EQ(a.paren_balance, b.paren_balance);
    EXPECT_EQ(a.brace_balance, b.brace_balance);
    EXPECT_EQ(a.bracket_balance, b.bracket_balance);
    EXPECT_EQ(a.quote_count, b.quote_count);
    expect_same_places(a.paren, b.paren);
    expect_same_places(a.brace, b.brace);
    expect_same_places(a.bracket, b.bracket);
    EXPECT_EQ(a.last_quote, b.last_quote);
}

// Texts of brackets, quotation marks and letters from a fixed sequence.
std::string generated_text(unsigned seed, size_t length)
{
    static const char MARKS[] = "(()[]{}\"x)";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        text.push_back(MARKS[(seed >> 16) % (sizeof MARKS - 1)]);
    }
    return text;
}

}  // namespace

TEST(JoinTallies, TwoStretchesJoinedAreTheTextTalliedWhole)
{
    for (unsigned seed = 0; seed < 200; ++seed) {
        std::string text = generated_text(seed, seed % 37);
        Tallies whole = tallied(text, 0);
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            SCOPED_TRACE(text + " cut at " + std::to_string(cut));
            Tallies joined = tallied(text.substr(0, cut), 0);
            Tallies part = tallied(text.substr(cut), static_cast<int64_t>(cut));
            Tallies before = joined;
            if (!join_tallies(joined, part)) {
                // Refused only when a kept place ran out; then the part read on
                // top of the first gives the whole.
                expect_same(joined, before);
                joined = tallied(text.substr(cut), static_cast<int64_t>(cut), before);
            }
            expect_same(joined, whole);
        }
    }
}

TEST(JoinTallies, ClosingBracketsPastTheKeptOnesAreRefusedOnlyWhenNeeded)
{
    std::string opens(KEPT_EXTRA_CLOSES + 2, '(');
    std::string closes(KEPT_EXTRA_CLOSES + 4, ')');
    // The part's ninth closing bracket is the first that finds none open.
    Tallies joined = tallied(opens, 0);
    EXPECT_FALSE(join_tallies(joined, tallied(closes, 100)));
    // With none open before, the part's own first extra one is kept.
    Tallies empty{};
    ASSERT_TRUE(join_tallies(empty, tallied(closes, 100)));
    EXPECT_EQ(empty.paren.first_extra_close, 100);
    // Closing fewer than are open needs no place at all.
    Tallies many = tallied(opens + opens, 0);
    ASSERT_TRUE(join_tallies(many, tallied(closes, 100)));
    EXPECT_EQ(many.paren.first_open, 0);
    EXPECT_EQ(many.paren.open, static_cast<int32_t>(2 * opens.size() - closes.size()));
}
