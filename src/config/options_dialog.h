// The options dialog: the reporting level and the target reader's level.
#pragma once

void options_dialog();
