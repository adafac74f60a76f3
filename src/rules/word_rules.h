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
// Run every word rule for the word; false when the user answered Quit. The
// word after it is read and given back, so the next read_token returns it.
bool check_word_rules(const Token& word);
// check_word_rules that keeps the word after: next receives it (its text empty
// at the end of the document). When next_taken is set, the reader stands just
// as read_token(next) left it, so next may be checked as the next word without
// reading it again; otherwise it was given back as check_word_rules does.
bool check_word_rules_reading_on(const Token& word, Token& next, bool& next_taken);
// The rules of the word with the word after it read already (its text empty
// at the end of the document); adjacent: no token that is no word stood
// between the two. A report moves the reader.
bool check_word_rules_before(const Token& word, const Token& next, bool adjacent);
// An -ise spelling that is not one of the exceptions (such as "otherwise").
bool is_british_spelling(const Token& word);
// An -ize spelling other than "size" and "prize" and their forms.
bool is_american_spelling(const Token& word);
