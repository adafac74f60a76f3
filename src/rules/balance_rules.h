// Unbalanced brackets and quotation marks, reported after the last word.
#pragma once

// Report each unbalanced kind from the reader's tallies; ends at once on Quit.
void check_balance();
