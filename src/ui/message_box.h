// The message box in the problem window, closed only with Esc, and the "Wait"
// indicator on the title line. Outputs that draw nothing give one line on stderr.
#pragma once

// The message through this run's output.
void message_box(const char* caption, const char* line1, const char* line2, const char* line3,
                 const char* line4);
// The screen's message: the box, or the line on stderr while there is no screen yet.
void show_message_box(const char* caption, const char* const lines[4]);
// "tavrel: " and the non-empty lines joined by blanks, on stderr.
void message_to_stderr(const char* caption, const char* const lines[4]);
void show_wait();
void clear_wait();
