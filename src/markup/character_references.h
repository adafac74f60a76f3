// Character references of Markdown and HTML ("&rsquo;", "&#8217;", "&#x2019;")
// and the bytes the reader is given for them.
#pragma once
#include <cstdint>

// The character that the reference of size bytes at text stands for (from "&"
// to ";"), or 0 when it stands for none: an unknown name, a number out of
// Unicode's range, or no reference at all.
char32_t character_of_reference(const unsigned char* text, int64_t size);

// The bytes the reader is given for code into out (room for 4): the plain ASCII
// form of the punctuation the rules know (quotation marks, apostrophes, dashes,
// the ellipsis; the no-break space as a blank), else its UTF-8 form, U+FFFD for
// a surrogate. Returns their count.
int reference_reading(char32_t code, unsigned char* out);
