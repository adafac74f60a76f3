// Wrapping a text at blanks into lines of a given width. A pure function, kept
// apart from curses so it is tested.
#pragma once
#include <cstddef>
#include <string_view>

struct WrappedLine {
    std::size_t length;  // characters of the line, without the blanks that end it
    std::size_t next;    // where the text of the following line begins
};

// The first line of text within width columns, broken at the last blank that
// lets it fit; a word wider than the whole width is broken at the width. The
// blanks at the break belong to neither line. A width under 1 takes the whole
// text in a line of length 0.
WrappedLine wrap_first_line(std::string_view text, int width);
