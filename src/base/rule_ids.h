// The stable name of every kind of problem, as scripts, editors and settings
// name it, and the level word of a severity. The names never change once
// published: a team's configuration and CI filters are written against them.
#pragma once
#include <cstdint>

enum RuleId : uint8_t {
    RULE_PHRASE,  // an entry of the phrase list
    RULE_DOUBLED_WORD,
    RULE_SENTENCE_CAPITAL,
    RULE_IE_EG,
    RULE_SPACING,
    RULE_QUOTE_PUNCTUATION,  // a full stop or comma outside the closing quotation mark
    RULE_QUOTE_COLON,        // a colon or semicolon inside it
    RULE_BRITISH_SPELLING,
    RULE_AMERICAN_SPELLING,
    RULE_FINAL_PREPOSITION,
    RULE_OF_PHRASES,
    RULE_UNBALANCED_PARENTHESIS,
    RULE_UNBALANCED_BRACKET,
    RULE_UNBALANCED_BRACE,
    RULE_UNBALANCED_QUOTE,
    RULE_COUNT
};

// "doubled-word", "phrase", ...: lower case words joined by hyphens.
const char* rule_name(RuleId rule);
// The rule of a name, or RULE_COUNT for a name no rule has.
RuleId rule_of_name(const char* name);

// Severities 0-3 are notes, 4-6 warnings, 7-9 errors.
enum Level : uint8_t { LEVEL_NOTE, LEVEL_WARNING, LEVEL_ERROR };
Level level_of_severity(uint16_t severity);
// "note", "warning" or "error".
const char* level_name(Level level);
