// Every kind of problem reaches report_problem under its own stable name, and the
// names and severity levels read back as scripts write them.
#include <gtest/gtest.h>

#include <string>

#include "base/rule_ids.h"
#include "config/settings.h"
#include "rules/balance_rules.h"
#include "rules/rule_harness.h"
#include "support/temp_dir.h"

namespace {

class RuleIds : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_recording();
        settings.REPORTING_LEVEL = 9;  // recorded, never shown
    }
    void TearDown() override { stop_recording(); }

    // The names of the problems of the document, the balance check's included.
    std::string names_of(const char* text)
    {
        seen_problems.clear();
        EXPECT_TRUE(run_word_rules(dir, text));
        check_balance();
        std::string names;
        for (const SeenProblem& seen : seen_problems)
            names += std::string(names.empty() ? "" : " ") + rule_name(seen.rule);
        return names;
    }

    TempDir dir;
};

TEST_F(RuleIds, EachRuleReportsUnderItsName)
{
    struct Case {
        const char* text;
        const char* names;
    };
    const Case cases[] = {
        {"It was the the end.", "doubled-word"},
        {"It ended. then it began.", "sentence-capital"},
        {"Some, ie. these.", "ie-eg"},
        {"Some, eg these.", "ie-eg"},
        {"It ended,then it began.", "spacing"},
        {"He said \"go\". Then", "quote-punctuation"},
        {"He said \"go;\" then.", "quote-colon"},
        {"We organise it.", "british-spelling"},
        {"We organize it.", "american-spelling"},
        {"Where did it go to.", "final-preposition"},
        {"The top of the pile of books of mine of old.", "of-phrases"},
        {"One (open.", "unbalanced-parenthesis"},
        {"One [open.", "unbalanced-bracket"},
        {"One {open.", "unbalanced-brace"},
        {"Say \"hi.", "unbalanced-quote"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(names_of(c.text), c.names);
    }
}

TEST(RuleNames, ReadBackAndUnknownNamesAreNone)
{
    for (int r = 0; r < RULE_COUNT; ++r) {
        RuleId rule = static_cast<RuleId>(r);
        EXPECT_EQ(rule_of_name(rule_name(rule)), rule) << rule_name(rule);
    }
    EXPECT_EQ(rule_of_name("Doubled-Word"), RULE_COUNT);
    EXPECT_EQ(rule_of_name(""), RULE_COUNT);
}

TEST(SeverityLevels, NotesWarningsAndErrors)
{
    const char* expected[] = {"note",    "note",    "note",  "note",  "warning",
                              "warning", "warning", "error", "error", "error"};
    for (uint16_t severity = 0; severity <= 9; ++severity)
        EXPECT_STREQ(level_name(level_of_severity(severity)), expected[severity]) << severity;
}

}  // namespace
