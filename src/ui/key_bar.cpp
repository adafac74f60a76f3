// Key reading, key names and the function-key bar.
#include "ui/key_bar.h"

#include "ui/console.h"

KeyBarEntry key_bar[KEY_BAR_SLOTS];

uint16_t read_key(bool& extended)
{
    int c = console_read_byte();
    extended = c == 0;
    if (extended)
        c = console_read_byte();
    return static_cast<uint16_t>(c);
}
KeyStroke read_keystroke()
{
    KeyStroke k{};
    k.code = read_key(k.extended);
    return k;
}
const char* key_name(int, bool) { return "Unknown"; }
void init_key_bar() {}
void clear_key_bar() {}
int add_key(const char*, int, bool, int) { return 0; }
int run_key_bar() { return 0; }
