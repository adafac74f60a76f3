// The summary at the end of every document: the summary screen, or the summary
// written out as a saved one would be.
#pragma once
#include "config/settings.h"

// The text window's colours for the summary, fetched at each document start.
extern ColorPair summary_colors;

// Document start: the summary colours of the current settings.
void reset_summary_screen();
// The summary of the document just checked, through this run's output.
void show_summary();
// The screen output's summary: shown in the text window, with Save, Print and Done.
void show_summary_screen();
// The report output's summary: on standard output as a saved one, without keys.
void output_summary();
