// Wrapping a text at blanks.
#include "ui/text_wrap.h"

WrappedLine wrap_first_line(std::string_view text, int width)
{
    if (width < 1)
        return WrappedLine{0, text.size()};
    std::size_t fits = static_cast<std::size_t>(width);
    std::size_t end = fits;  // a word wider than the width is broken at it
    if (text.size() <= fits) {
        end = text.size();
    } else {
        // A blank just past the width still ends a line that fits.
        std::size_t blank = text.rfind(' ', fits);
        if (blank != std::string_view::npos && blank > 0)
            end = blank;
    }
    std::size_t length = end;
    while (length > 0 && text[length - 1] == ' ')
        --length;
    std::size_t next = end;
    while (next < text.size() && text[next] == ' ')
        ++next;
    return WrappedLine{length, next};
}
