// The options dialog.
#include "config/options_dialog.h"

void options_dialog() {}
