// Unbalanced brackets and quotation marks, reported after the last word.
#include "rules/balance_rules.h"

void check_balance() {}
