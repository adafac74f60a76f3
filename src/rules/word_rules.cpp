// The built-in rules that look at one word and the word after it.
#include "rules/word_rules.h"
#include "check/document_reader.h"

RuleSwitches rule_switches;

void reset_rule_switches() { rule_switches = RuleSwitches{true, true, true, true, true, true, true, true, true}; }
bool check_word_rules(const Token& word) { (void)word; return true; }
bool is_british_spelling(const Token& word) { (void)word; return false; }
bool is_american_spelling(const Token& word) { (void)word; return false; }
