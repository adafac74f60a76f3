// The message box and the "Wait" indicator.
#include "ui/message_box.h"

void message_box(const char*, const char*, const char*, const char*, const char*) {}
void show_wait() {}
void clear_wait() {}
