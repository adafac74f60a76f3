// The summary screen at the end of every document.
#pragma once

void show_summary();
