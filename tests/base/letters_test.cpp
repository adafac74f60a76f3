// The ASCII letter tests against the C library's in the C locale, for every byte:
// the bytes of a UTF-8 sequence and the marks beside the letters ('@', '[', '`',
// '{') are no letters, and only a capital changes when lowered.
#include <gtest/gtest.h>

#include <cctype>

#include "base/letters.h"

namespace {

TEST(Letters, AgreeWithTheCLocaleOnEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        char c = static_cast<char>(b);
        SCOPED_TRACE(b);
        EXPECT_EQ(is_upper_letter(c), b < 128 && std::isupper(b) != 0);
        EXPECT_EQ(is_lower_letter(c), b < 128 && std::islower(b) != 0);
        EXPECT_EQ(is_letter(c), b < 128 && std::isalpha(b) != 0);
        EXPECT_EQ(is_digit(c), b < 128 && std::isdigit(b) != 0);
        EXPECT_EQ(to_lower_letter(c), b < 128 ? static_cast<char>(std::tolower(b)) : c);
    }
}

static_assert(to_lower_letter('Q') == 'q' && is_letter('z') && !is_letter('\''),
              "the letter tests are there at compile time, for the reader's class table");

}  // namespace
