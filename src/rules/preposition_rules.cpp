// The rules run at every sentence end: a sentence that ends in a preposition, and
// one with more words "of" (prepositional phrases) than the limit allows.
#include "rules/preposition_rules.h"

#include <strings.h>

#include "base/rule_ids.h"
#include "config/settings.h"
#include "rules/word_rules.h"
#include "text/document_reader.h"
#include "text/problem_words.h"

uint32_t of_count = 0;
FirstOf first_of{0, 0};

namespace {

constexpr const char* PREPOSITIONS[] = {
    "about", "above",  "across", "after",  "against", "along",  "among",   "around",
    "at",    "before", "behind", "below",  "beneath", "beside", "between", "beyond",
    "by",    "down",   "during", "except", "for",     "from",   "in",      "inside",
    "into",  "like",   "near",   "of",     "off",     "on",     "since",   "through",
    "to",    "toward", "under",  "until",  "up",      "upon",   "with",    "within",
};

}  // namespace

bool is_preposition(const Token& word)
{
    // Every entry is in lower case: a word can equal it, case ignored, only when
    // its first character does too (the 0x20 bit makes a capital small).
    char first = static_cast<char>(word.norm[0] | 0x20);
    for (const char* preposition : PREPOSITIONS)
        if (preposition[0] == first && strcasecmp(word.norm, preposition) == 0)
            return true;
    return false;
}

void count_of_word(const Token& token)
{
    if (token.norm[0] == 'o' && token.norm[1] == 'f' && token.norm[2] == '\0') {
        if (of_count == 0)
            first_of = FirstOf{token.start, token.end};
        ++of_count;
    }
}

void reset_preposition_count()
{
    of_count = 0;
    first_of = FirstOf{0, 0};
}

bool check_prepositions(const Token& word)
{
    uint16_t severity = word_usage_severity();
    bool go_on = true;
    if (is_preposition(word)) {
        add_problem_word(word);
        count_detected_problem();
        if (rule_switches.final_preposition &&
            !report_problem_words(RULE_FINAL_PREPOSITION, "Last word of sentence is a preposition",
                                  "Rewrite sentence", severity, rule_switches.final_preposition))
            go_on = false;
        clear_problem_words();
    }
    // A negative limit in the settings is a large unsigned one and never fires.
    if (of_count > preposition_limit()) {
        count_detected_problem();
        set_problem_place(first_of.start, first_of.end - first_of.start);
        if (rule_switches.prepositional_phrases &&
            !report_problem(RULE_OF_PHRASES, "--", "Too many prepositional phrases",
                            "Rewrite sentence", severity, rule_switches.prepositional_phrases))
            go_on = false;
        clear_problem_words();
    }
    of_count = 0;
    return go_on;
}
