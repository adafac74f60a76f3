// The rule names and the severity levels.
#include "base/rule_ids.h"

#include <cstring>

namespace {

constexpr const char* RULE_NAMES[RULE_COUNT] = {
    "phrase",
    "doubled-word",
    "sentence-capital",
    "ie-eg",
    "spacing",
    "quote-punctuation",
    "quote-colon",
    "british-spelling",
    "american-spelling",
    "final-preposition",
    "of-phrases",
    "unbalanced-parenthesis",
    "unbalanced-bracket",
    "unbalanced-brace",
    "unbalanced-quote",
};

constexpr const char* LEVEL_NAMES[] = {"note", "warning", "error"};

}  // namespace

const char* rule_name(RuleId rule) { return rule < RULE_COUNT ? RULE_NAMES[rule] : "unknown"; }

RuleId rule_of_name(const char* name)
{
    for (int r = 0; r < RULE_COUNT; ++r)
        if (std::strcmp(RULE_NAMES[r], name) == 0)
            return static_cast<RuleId>(r);
    return RULE_COUNT;
}

Level level_of_severity(uint16_t severity)
{
    if (severity <= 3)
        return LEVEL_NOTE;
    return severity <= 6 ? LEVEL_WARNING : LEVEL_ERROR;
}

const char* level_name(Level level) { return LEVEL_NAMES[level]; }
