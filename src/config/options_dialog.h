// The options dialog: the reporting level and the target reader's level.
#pragma once

// Edit the two settings in a small form in the text window; the values typed are taken
// whichever key ends it (Esc included). Leaves WIN_TEXT current and cleared.
void options_dialog();
// The number at the start of text: blanks, an optional sign, digits, an optional fraction
// ("12.5", " 8", "150."); 0 when it holds none. Independent of the locale.
double parse_decimal(const char* text);
