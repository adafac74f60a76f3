// The pattern editor screen: one phrase at a time in a form, with commands to browse,
// add, change, delete, search and save.
#pragma once
#include <cstdint>

#include "config/settings.h"

constexpr int SEARCH_TEXT_MAX = 80;

// What the editor keeps from one opening to the next.
struct PatternEditorState {
    uint16_t current;                       // the entry shown
    char search_text[SEARCH_TEXT_MAX + 1];  // the text of the last Search
    uint16_t last_found;                    // the entry the last successful search found
    ColorPair colors;                       // taken once at start-up
};

extern PatternEditorState pattern_editor_state;

// Start-up: empty search text, first entry, the context colours.
void init_pattern_editor();
// Run the editor until Esc; returns at once when the phrase table is empty.
void pattern_editor();
