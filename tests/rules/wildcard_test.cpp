// The wildcard matcher against the plain backtracking walk it must agree with, on
// every short pattern and text over a small alphabet and on random longer ones,
// and on the documented examples.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "rules/wildcard.h"
#include "text/document_reader.h"

namespace {

// The matching walk written out literally: one recursive call per text position
// after a star. Exponential in the number of stars, so it gives up (returns false
// with budget exhausted) after a fixed number of steps.
struct Reference {
    long budget;
    bool exhausted = false;

    bool match(const char* p, const char* t)
    {
        while (*p != '\0') {
            if (--budget < 0) {
                exhausted = true;
                return false;
            }
            if (*p == '*') {
                ++p;
                for (; *t != '\0'; ++t) {
                    if (*p == '\0')
                        return true;
                    if (match(p, t))
                        return true;
                    if (exhausted)
                        return false;
                }
                return *p == '\0';
            }
            if (*p == '?') {
                ++p;
                if (*t != '\0')
                    ++t;
                continue;
            }
            if (*t == '\0' || *t != *p)
                return false;
            ++p;
            ++t;
        }
        return *t == '\0';
    }
};

// Every string over the alphabet of length 0 to max_length.
std::vector<std::string> all_strings(const std::string& alphabet, size_t max_length)
{
    std::vector<std::string> out{""};
    size_t begin = 0;
    for (size_t length = 1; length <= max_length; ++length) {
        size_t end = out.size();
        for (size_t i = begin; i < end; ++i)
            for (char c : alphabet)
                out.push_back(out[i] + c);
        begin = end;
    }
    return out;
}

std::string random_string(std::mt19937& rng, const std::string& alphabet, size_t length)
{
    std::string s;
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (size_t i = 0; i < length; ++i)
        s += alphabet[pick(rng)];
    return s;
}

// Compares the matcher with the reference on random pairs of the given lengths;
// pairs the reference cannot finish are left out.
struct Compared {
    int cases = 0;
    int matched = 0;
};

void compare_random(Compared& out, std::mt19937& rng, const std::string& pattern_alphabet,
                    size_t max_pattern, const std::string& text_alphabet, size_t max_text,
                    int rounds)
{
    std::uniform_int_distribution<size_t> plen(0, max_pattern);
    std::uniform_int_distribution<size_t> tlen(0, max_text);
    for (int i = 0; i < rounds; ++i) {
        std::string pattern = random_string(rng, pattern_alphabet, plen(rng));
        std::string text = random_string(rng, text_alphabet, tlen(rng));
        Reference ref{200000};
        bool expected = ref.match(pattern.c_str(), text.c_str());
        if (ref.exhausted)
            continue;
        ++out.cases;
        out.matched += expected;
        EXPECT_EQ(match_wildcard(pattern.c_str(), text.c_str()), expected)
            << "pattern '" << pattern << "' text '" << text << "'";
    }
}

TEST(MatchWildcard, AgreesWithReferenceOnEveryShortCase)
{
    std::vector<std::string> patterns = all_strings("ab*?", 6);
    std::vector<std::string> texts = all_strings("ab", 6);
    for (const std::string& pattern : patterns) {
        for (const std::string& text : texts) {
            Reference ref{1000000};
            bool expected = ref.match(pattern.c_str(), text.c_str());
            ASSERT_FALSE(ref.exhausted);
            ASSERT_EQ(match_wildcard(pattern.c_str(), text.c_str()), expected)
                << "pattern '" << pattern << "' text '" << text << "'";
        }
    }
}

TEST(MatchWildcard, AgreesWithReferenceOnRandomWords)
{
    std::mt19937 rng(20240611);
    // Up to the longest document word and the longest remembered pattern.
    Compared compared;
    compare_random(compared, rng, "ab*?", 120, "ab", 39, 20000);
    compare_random(compared, rng, "a**?", 60, "a", 39, 20000);
    compare_random(compared, rng, "aab*", 30, "aab", 39, 20000);
    compare_random(compared, rng, "ise*?'", 12, "ise'", 39, 20000);
    // Both outcomes must be well represented for the comparison to mean anything.
    EXPECT_GT(compared.cases, 50000);
    EXPECT_GT(compared.matched, 2000);
}

TEST(MatchWildcard, AgreesWithReferenceBeyondTheRememberedSizes)
{
    std::mt19937 rng(7);
    // Patterns over 120 characters or texts over 39 take the row-by-row path.
    std::uniform_int_distribution<size_t> plen(121, 300);
    std::uniform_int_distribution<size_t> tlen(40, 200);
    Compared compared;
    for (int i = 0; i < 3000; ++i) {
        bool long_pattern = i % 2 == 0;
        std::string pattern = random_string(rng, "aab*?", long_pattern ? plen(rng) : 8);
        std::string text = random_string(rng, "ab", long_pattern ? 30 : tlen(rng));
        // Long patterns match only with few letters; many "?" and "*" keep some true.
        if (i % 3 == 0)
            pattern = random_string(rng, "**??a", pattern.size());
        Reference ref{2000000};
        bool expected = ref.match(pattern.c_str(), text.c_str());
        if (ref.exhausted)
            continue;
        ++compared.cases;
        compared.matched += expected;
        EXPECT_EQ(match_wildcard(pattern.c_str(), text.c_str()), expected)
            << "pattern '" << pattern << "' text '" << text << "'";
    }
    EXPECT_GT(compared.cases, 1000);
    EXPECT_GT(compared.matched, 100);
}

TEST(MatchWildcard, ManyStarsAgainstTheLongestWordFinish)
{
    // The walk written out tries this in the order of the stars' combinations.
    std::string word(39, 'a');
    EXPECT_FALSE(match_wildcard("aa*a*a*a*a*a*a*a*a*a*a*ab", word.c_str()));
    EXPECT_TRUE(match_wildcard("aa*a*a*a*a*a*a*a*a*a*a*a", word.c_str()));
    std::string pattern;
    for (int i = 0; i < 60; ++i)
        pattern += "*a";
    pattern += "b";
    EXPECT_FALSE(match_wildcard(pattern.c_str(), word.c_str()));
    std::string long_text(300, 'a');
    std::string long_pattern;
    for (int i = 0; i < 100; ++i)
        long_pattern += "a*";
    EXPECT_TRUE(match_wildcard(long_pattern.c_str(), long_text.c_str()));
    EXPECT_FALSE(match_wildcard((long_pattern + "b").c_str(), long_text.c_str()));
}

struct MatchCase {
    const char* pattern;
    const char* text;
    bool matches;
};

TEST(MatchWildcard, DocumentedExamples)
{
    const MatchCase cases[] = {
        {"", "", true},
        {"", "a", false},
        {"*", "", true},
        {"*", "anything", true},
        {"?", "", true},
        {"?", "a", true},
        {"?", "ab", false},
        {"*?", "", false},
        {"*ise*", "ise", true},
        {"*ise*", "wise", true},
        {"*ise*", "otherwise", true},
        {"*ise*", "organising", false},
        {"*ising", "organising", true},
        {"ris*", "rise", true},
        {"ris*", "risk", true},
        {"ris*", "arise", false},
        {"expertise", "expertise", true},
        {"expertise", "expertises", false},
        {"a*?", "ab", true},
        {"a*?", "a", false},
        {"a**", "a", false},
        {"a*", "a", true},
        {"ab?", "ab", true},
        {"ab?", "abc", true},
        {"ab?", "abcd", false},
        {"Ise", "ise", false},
        {"don't", "don't", true},
        {"d*'t", "don't", true},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(std::string("pattern '") + c.pattern + "' text '" + c.text + "'");
        EXPECT_EQ(match_wildcard(c.pattern, c.text), c.matches);
    }
}

TEST(MatchToken, MatchesTheNormalFormOfTheWord)
{
    Token token{};
    std::snprintf(token.text, sizeof token.text, "%s", "(Organising,");
    std::snprintf(token.norm, sizeof token.norm, "%s", "organising");
    EXPECT_TRUE(match_token("*ising", token));
    EXPECT_FALSE(match_token("(organising,", token));
    EXPECT_FALSE(match_token("Organising", token));
}

}  // namespace
