// The message box in the problem window, closed only with Esc, and the "Wait"
// indicator on the title line. In batch runs a message box is one line on stderr.
#pragma once

void message_box(const char* caption, const char* line1, const char* line2, const char* line3,
                 const char* line4);
void show_wait();
void clear_wait();
