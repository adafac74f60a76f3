// Unbalanced brackets and quotation marks, reported after the last word.
#pragma once
#include <cstddef>

#include "text/problem_words.h"

// The problems the balance can have: too many closing and too many opening
// brackets of each of the three kinds, and an odd number of quotation marks.
constexpr std::size_t BALANCE_ROW_COUNT = 7;

// Report each unbalanced kind from the reader's tallies; ends at once on Quit.
void check_balance();
// The places of the problems check_balance will report, in its order; how many.
int balance_problem_places(ByteRange (&places)[BALANCE_ROW_COUNT]);
