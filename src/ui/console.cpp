// The console grid: output, windows, colours and key reading over the back end.
#include "ui/console.h"

#include <cstdarg>
#include <cstdio>

#include "ui/backend.h"

Screen screen;

void console_reset() { screen = Screen{}; }
void console_window(int, int, int, int) {}
void console_goto(int, int) {}
int console_column() { return 1; }
int console_row() { return 1; }
void console_clear() {}
void console_clear_to_eol() {}
void console_write(std::string_view) {}
void console_printf(const char*, ...) {}
void console_put_char(unsigned char) {}
void console_set_foreground(int) {}
void console_set_background(int) {}
void console_set_bright(bool) {}
void console_set_scrolling(bool) {}
void console_set_cursor(bool) {}
unsigned char console_attribute() { return 7; }
bool console_color_mode() { return backend_has_colors(); }
int console_read_byte() { backend_show(screen); return backend_read_byte(); }
void console_refresh() {}
