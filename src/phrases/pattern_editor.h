// The pattern editor screen.
#pragma once

void init_pattern_editor();
void pattern_editor();
