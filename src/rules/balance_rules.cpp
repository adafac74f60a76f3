// Unbalanced parentheses, braces, square brackets and quotation marks, judged from
// the reader's tallies once the whole document has been read.
#include "rules/balance_rules.h"

#include <cstddef>

#include "base/rule_ids.h"
#include "config/settings.h"
#include "text/document_reader.h"
#include "text/problem_words.h"

namespace {

struct BalanceRow {
    RuleId rule;
    const char* description;
    const char* suggestion;
};

constexpr BalanceRow BALANCE_ROWS[] = {
    {RULE_UNBALANCED_PARENTHESIS, "Unbalanced parenthesis -- Too many ')'",
     "Add '(' or delete ')' as required"},
    {RULE_UNBALANCED_PARENTHESIS, "Unbalanced parenthesis -- Too many '('",
     "Delete '(' or add ')' as required"},
    {RULE_UNBALANCED_BRACE, "Unbalanced braces -- Too many '}'",
     "Add '{' or delete '}' as required"},
    {RULE_UNBALANCED_BRACE, "Unbalanced braces -- Too many '{'",
     "Delete '{' or add '}' as required"},
    {RULE_UNBALANCED_BRACKET, "Unbalanced brackets -- Too many ']'",
     "Add '[' or delete ']' as required"},
    {RULE_UNBALANCED_BRACKET, "Unbalanced brackets -- Too many '['",
     "Delete '[' or add ']' as required"},
    {RULE_UNBALANCED_QUOTE, "Unbalanced quotation marks", "Add or delete '\"' as required"},
};

}  // namespace

void check_balance()
{
    uint16_t severity = punctuation_severity();
    const Tallies& t = document_tallies();
    const bool holds[] = {
        t.paren_balance<0, t.paren_balance> 0,
        t.brace_balance<0, t.brace_balance> 0,
        t.bracket_balance<0, t.bracket_balance> 0,
        (t.quote_count % 2) != 0,
    };
    // Ignore here has no lasting effect: the switch is read by nothing else.
    bool scratch_switch = true;
    for (std::size_t row = 0; row < sizeof holds / sizeof holds[0]; ++row) {
        if (!holds[row])
            continue;
        count_detected_problem();
        if (!report_problem(BALANCE_ROWS[row].rule, "--", BALANCE_ROWS[row].description,
                            BALANCE_ROWS[row].suggestion, severity, scratch_switch))
            return;
    }
}
