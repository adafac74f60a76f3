// The built-in rules that look at one word and the word after it.
#pragma once

struct Token;

// One on/off switch per kind of built-in problem; Ignore turns one off for the
// rest of the document.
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

// The switches of the document being checked.
extern RuleSwitches rule_switches;

// All nine switches on.
void reset_rule_switches();
// Run every word rule for the word; false when the user answered Quit.
bool check_word_rules(const Token& word);
// An -ise spelling that is not one of the exceptions (such as "otherwise").
bool is_british_spelling(const Token& word);
// An -ize spelling other than "size" and "prize" and their forms.
bool is_american_spelling(const Token& word);
