// The pattern editor screen.
#include "phrases/pattern_editor.h"

void init_pattern_editor() {}
void pattern_editor() {}
