// Which characters of a text a terminal would act on, and their escaped form.
#include "base/control_text.h"

#include <cstdio>

namespace {

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

bool control_point(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::size_t utf8_sequence(const unsigned char* s, std::size_t length, char32_t& cp)
{
    unsigned char b = s[0];
    std::size_t n = 0;
    char32_t low = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, cp = b & 0x1F, low = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, cp = b & 0x0F, low = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, cp = b & 0x07, low = 0x10000;
    } else {
        return 0;
    }
    if (length < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (!continuation(s[i]))
            return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp < low || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

TextUnit next_text_unit(const char* text, std::size_t length)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    char32_t cp = 0;
    std::size_t n = utf8_sequence(s, length, cp);
    if (n > 0)
        return TextUnit{n, control_point(cp)};
    // A byte of no valid sequence stands alone. An 8-bit terminal reads 0x80-0x9F as
    // C1 controls (0x9B begins a control sequence as ESC [ does), so they count too.
    return TextUnit{1, control_point(s[0])};
}

void append_escaped(std::string& out, std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        TextUnit unit = next_text_unit(text.data() + at, text.size() - at);
        if (!unit.control) {
            out.append(text.data() + at, unit.length);
        } else {
            for (std::size_t i = 0; i < unit.length; ++i) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x",
                              static_cast<unsigned char>(text[at + i]));
                out += escaped;
            }
        }
        at += unit.length;
    }
}
