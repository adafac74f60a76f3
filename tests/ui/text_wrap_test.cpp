// Wrapping a text at blanks within a width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/text_wrap.h"

namespace {

// Takes one line after another off the front: length is what stands on the line, next is where the
// rest begins. Blanks at a break lie between the two and belong to neither line.
std::vector<std::string> wrapped(std::string_view text, int width)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        WrappedLine line = wrap_first_line(text, width);
        lines.emplace_back(text.substr(0, line.length));
        if (line.next == 0)
            break;  // no progress: would never end
        text.remove_prefix(line.next);
    }
    return lines;
}

}  // namespace

TEST(WrapFirstLine, BreaksAtBlanksWithinTheWidth)
{
    const std::string notice = "Tavrel needs a terminal of at least 80 x 25.";
    using Lines = std::vector<std::string>;
    struct Case {
        std::string text;
        int width;
        Lines lines;
    };
    // The notice has 44 characters, so it fits in 44 and breaks in 43. A blank just past the width
    // is a break too: "Tavrel needs a" fills 14 exactly. A word wider than the line is cut, as
    // "terminal" in 7. Trailing blanks make no extra line.
    const Case cases[] = {
        {notice, 20, Lines{"Tavrel needs a", "terminal of at least", "80 x 25."}},
        {notice, 44, Lines{notice}},
        {notice, 43, Lines{"Tavrel needs a terminal of at least 80 x", "25."}},
        {notice, 14, Lines{"Tavrel needs a", "terminal of at", "least 80 x 25."}},
        {notice, 7, Lines{"Tavrel", "needs a", "termina", "l of at", "least", "80 x", "25."}},
        {"ab", 1, Lines{"a", "b"}},
        {"a   b", 1, Lines{"a", "b"}},
        {"a   b", 3, Lines{"a", "b"}},
        {"word  ", 4, Lines{"word"}},
        {"", 10, Lines{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" in " + std::to_string(c.width));
        EXPECT_EQ(wrapped(c.text, c.width), c.lines);
    }
}

TEST(WrapFirstLine, NoWidthTakesTheWholeTextInAnEmptyLine)
{
    // With no room, next still covers all nine characters, so a caller that loops as wrapped does
    // stops after one empty line.
    for (int width : {0, -3}) {
        WrappedLine line = wrap_first_line("some text", width);
        EXPECT_EQ(line.length, 0u);
        EXPECT_EQ(line.next, 9u);
    }
}
