// The program's rounding against the C library's std::round.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/rounding.h"

namespace {

TEST(RoundHalfAway, AgreesWithStdRound)
{
    const double cases[] = {0.0,
                            -0.0,
                            0.4,
                            -0.4,
                            0.5,
                            -0.5,
                            0.49999999999999994,
                            -0.49999999999999994,
                            1.5,
                            2.5,
                            -2.5,
                            99.5,
                            100.0,
                            12.345 * 10.0,
                            4503599627370495.5,
                            -4503599627370495.5,
                            4503599627370496.0,
                            9007199254740993.0,
                            1e300,
                            -1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (double x : cases) {
        SCOPED_TRACE(x);
        double expected = std::round(x);
        double got = round_half_away(x);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(std::signbit(got), std::signbit(expected));
    }
    EXPECT_TRUE(std::isnan(round_half_away(std::numeric_limits<double>::quiet_NaN())));
    // Every tenth from -20 to 20, as the JSON numbers are rounded.
    for (int i = -2000; i <= 2000; ++i) {
        double x = i / 100.0 * 10.0;
        EXPECT_EQ(round_half_away(x), std::round(x)) << x;
    }
}

}  // namespace
