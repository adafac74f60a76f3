// What the report's files share among themselves: the text on standard output
// of the batch runs, and the alerts that tell a failed write.
#pragma once
#include <cstddef>

// One stretch of a line of output.
struct LinePart {
    const char* text;
    size_t length;
};

// The text on standard output, through the batch buffer (escaped on a terminal).
bool stdout_text(const char* text);
// The parts one after another on standard output: joined straight into the
// buffer when it is no terminal (whose bytes are escaped one by one) and the
// line fits.
bool stdout_parts(const LinePart* parts, int count);
// Bytes on standard output through the batch buffer (escaped on a terminal).
bool stdout_bytes(const char* text, size_t length);
// Room for up to `bound` bytes straight in the batch buffer, where a line is
// written in place and then taken with stdout_taken (given the end of what
// was written). Null on a terminal (whose bytes are escaped one by one), after
// a failure, and for more than the buffer holds.
char* stdout_room(size_t bound);
void stdout_taken(const char* end);

// The length of a problem's words without the blank after the last.
size_t problem_text_length(const char* problem);

void show_file_write_alert();
void show_print_alert();
// Standard output is one stream for the whole run: its failure is told once.
void show_stdout_alert_once();
