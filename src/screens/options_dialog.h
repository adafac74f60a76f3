// The options dialog: the reporting level and the target reader's level.
#pragma once

// Edit the two settings in a small form in the text window; the values typed are taken
// whichever key ends it (Esc included). Leaves WIN_TEXT current and cleared.
void options_dialog();
