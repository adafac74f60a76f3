// The title line and the main menu.
#pragma once

constexpr const char* PROGRAM_TITLE = "Halvane (Tavrel)";
constexpr const char* PROGRAM_VERSION = "1.00";

void show_title();
void run_main_menu();
