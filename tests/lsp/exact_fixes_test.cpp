// The exact fixes from a problem's rule, range and text, and the check of an
// editor's text that they are made from.
#include <gtest/gtest.h>

#include "config/settings.h"
#include "lsp/exact_fixes.h"

namespace {

FoundProblem problem_at(RuleId rule, const std::string& text, const std::string& words)
{
    int64_t start = static_cast<int64_t>(text.find(words));
    return FoundProblem{rule, 5, ProblemSpan{start, start + static_cast<int64_t>(words.size())}, "",
                        ""};
}

std::string fixed(const std::string& text, const FoundProblem& problem)
{
    std::optional<TextFix> fix = exact_fix(problem, text);
    if (!fix)
        return "(no fix)";
    std::string out = text;
    out.replace(static_cast<std::size_t>(fix->range.start),
                static_cast<std::size_t>(fix->range.end - fix->range.start), fix->replacement);
    return out;
}

bool never_newer() { return false; }
bool always_newer() { return true; }

}  // namespace

TEST(ExactFixes, EachRuleFixKeepsWhatTheWriterTyped)
{
    struct Case {
        RuleId rule;
        const char* text;
        const char* words;
        const char* result;
    };
    const Case cases[] = {
        {RULE_DOUBLED_WORD, "so The the\nend", "The the", "so The\nend"},
        {RULE_DOUBLED_WORD, "it, it, goes", "it, it,", "it, goes"},
        {RULE_BRITISH_SPELLING, "REALISING it", "REALISING", "REALIZING it"},
        {RULE_BRITISH_SPELLING, "organised", "organised", "organized"},
        {RULE_AMERICAN_SPELLING, "Realize", "Realize", "Realise"},
        {RULE_IE_EG, "x (ie: y", "(ie:", "x (i.e., y"},
        {RULE_IE_EG, "Eg. this", "Eg.", "E.g., this"},
        {RULE_SPACING, "one,two", "one,two", "one, two"},
        {RULE_SPACING, "a.b.c", "a.b.c", "a. b.c"},
        {RULE_QUOTE_PUNCTUATION, "\"a\" \"b\",", "\"b\",", "\"a\" \"b,\""},
        {RULE_QUOTE_PUNCTUATION, "\xE2\x80\x9Cgo\xE2\x80\x9D.", "\xE2\x80\x9Cgo\xE2\x80\x9D.",
         "\xE2\x80\x9Cgo.\xE2\x80\x9D"},
        // No exact fix: the rule has none, or the text is no longer what it saw.
        {RULE_QUOTE_COLON, "\"go;\"", "\"go;\"", "(no fix)"},
        {RULE_FINAL_PREPOSITION, "for?", "for?", "(no fix)"},
        {RULE_DOUBLED_WORD, "thethe", "thethe", "(no fix)"},
        {RULE_SPACING, "one, two", "one, two", "(no fix)"},
        {RULE_QUOTE_PUNCTUATION, "said.", "said.", "(no fix)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fixed(c.text, problem_at(c.rule, c.text, c.words)), c.result);
    }
    // A range past the end of a text that has since shrunk.
    FoundProblem stale{RULE_DOUBLED_WORD, 5, ProblemSpan{4, 40}, "", ""};
    EXPECT_EQ(fixed("the the", stale), "(no fix)");
}

TEST(DocumentCheck, FindsWhatTheReportingLevelShowsSkipsIgnoredRulesAndGivesWay)
{
    reset_settings();
    const std::string text = "Open the the (door.\nNext line.\n";
    IgnoredRules none{};
    TextCheck check{"doc.txt", &text, MARKUP_TEXT, &none, never_newer, {}, false};
    check_text(check);
    EXPECT_FALSE(check.stopped);
    ASSERT_EQ(check.found.size(), 2u);
    EXPECT_EQ(check.found[0].rule, RULE_DOUBLED_WORD);
    EXPECT_EQ(check.found[0].range.start, 5);
    EXPECT_EQ(check.found[0].range.end, 12);
    EXPECT_EQ(check.found[0].description, "Doubled word");
    // The unbalanced parenthesis has no words: it stands at the "(" left open.
    EXPECT_EQ(check.found[1].rule, RULE_UNBALANCED_PARENTHESIS);
    EXPECT_EQ(check.found[1].range.start, 13);
    EXPECT_EQ(check.found[1].range.end, 14);

    IgnoredRules doubled{};
    doubled.rules[RULE_DOUBLED_WORD] = true;
    check.ignored = &doubled;
    check_text(check);
    ASSERT_EQ(check.found.size(), 1u);
    EXPECT_EQ(check.found[0].rule, RULE_UNBALANCED_PARENTHESIS);

    set_reporting_level(9);
    check.ignored = &none;
    check_text(check);
    EXPECT_TRUE(check.found.empty());
    reset_settings();

    check.newer_input = always_newer;
    check_text(check);
    EXPECT_TRUE(check.stopped);
    EXPECT_TRUE(check.found.empty());
}
