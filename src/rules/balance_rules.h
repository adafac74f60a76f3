// Unbalanced brackets and quotation marks, reported after the last word.
#pragma once

void check_balance();
