// The title line and the main menu.
#pragma once

#include "base/version.h"

// Write "Halvane (Tavrel) 1.00" on the title line in light green on black.
void show_title();
// F1 Check Doc, F2 Options, F3 Patterns until Esc Exit is pressed.
void run_main_menu();
