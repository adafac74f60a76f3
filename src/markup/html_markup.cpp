// placeholder until the HTML scanner lands: the whole document is prose.
#include "markup/markup_map.h"

void find_html_markup(const unsigned char* bytes, int64_t length, MarkupMap& map)
{
    (void)bytes;
    map = MarkupMap{};
    if (length > 0)
        map.prose.push_back({0, length});
}
