// The built-in rules that look at one word and the word after it.
#pragma once

struct Token;

struct RuleSwitches {
    bool doubled_word;
    bool sentence_capital;
    bool ie_form;
    bool eg_form;
    bool spacing;
    bool quote_punctuation;
    bool spelling;
    bool final_preposition;
    bool prepositional_phrases;
};

extern RuleSwitches rule_switches;

// All nine switches on.
void reset_rule_switches();
// Run every word rule for the word; false when the user answered Quit.
bool check_word_rules(const Token& word);
bool is_british_spelling(const Token& word);
bool is_american_spelling(const Token& word);
