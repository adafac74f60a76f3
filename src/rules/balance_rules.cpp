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

constexpr BalanceRow BALANCE_ROWS[BALANCE_ROW_COUNT] = {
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

// Where the problem of a row of the table stands: the first closing bracket
// too many, the first opening one left open, the last quotation mark.
ByteRange balance_place(const Tallies& t, std::size_t row)
{
    const BracketPlaces* kinds[] = {&t.paren, &t.brace, &t.bracket};
    if (row >= 6)
        return ByteRange{t.last_quote, t.last_quote < 0 ? 0 : t.last_quote_length};
    const BracketPlaces& kind = *kinds[row / 2];
    int64_t offset = row % 2 == 0 ? kind.first_extra_close : kind.first_open;
    return ByteRange{offset, offset < 0 ? 0 : 1};
}

// Whether the problem of each row of the table holds for the tallies.
void rows_holding(const Tallies& t, bool (&holds)[BALANCE_ROW_COUNT])
{
    holds[0] = t.paren_balance < 0;
    holds[1] = t.paren_balance > 0;
    holds[2] = t.brace_balance < 0;
    holds[3] = t.brace_balance > 0;
    holds[4] = t.bracket_balance < 0;
    holds[5] = t.bracket_balance > 0;
    holds[6] = (t.quote_count % 2) != 0;
}

}  // namespace

int balance_problem_places(ByteRange (&places)[BALANCE_ROW_COUNT])
{
    const Tallies& t = document_tallies();
    bool holds[BALANCE_ROW_COUNT];
    rows_holding(t, holds);
    int count = 0;
    for (std::size_t row = 0; row < BALANCE_ROW_COUNT; ++row)
        if (holds[row])
            places[count++] = balance_place(t, row);
    return count;
}

void check_balance()
{
    uint16_t severity = punctuation_severity();
    const Tallies& t = document_tallies();
    bool holds[BALANCE_ROW_COUNT];
    rows_holding(t, holds);
    // Ignore here has no lasting effect: the switch is read by nothing else.
    bool scratch_switch = true;
    for (std::size_t row = 0; row < BALANCE_ROW_COUNT; ++row) {
        if (!holds[row])
            continue;
        count_detected_problem();
        ByteRange place = balance_place(t, row);
        set_problem_place(place.offset, place.length);
        bool go_on = report_problem(BALANCE_ROWS[row].rule, "--", BALANCE_ROWS[row].description,
                                    BALANCE_ROWS[row].suggestion, severity, scratch_switch);
        clear_problem_words();
        if (!go_on)
            return;
    }
}
