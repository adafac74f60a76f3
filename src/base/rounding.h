// Rounding to a whole number, half away from zero, as std::round does, in the
// program's own code: std::round is a call into the maths library, which the
// program would load at every start for the score and the JSON numbers alone.
#pragma once
#include <cmath>
#include <cstdint>

inline double round_half_away(double x)
{
    // From 2^52 up every double is whole; NaN and the infinities stay as they are.
    if (!(x > -4503599627370496.0 && x < 4503599627370496.0))
        return x;
    double whole = static_cast<double>(static_cast<int64_t>(x));  // toward zero
    double rest = x - whole;  // exact: the bits of x below its units
    if (rest >= 0.5)
        whole += 1.0;
    else if (rest <= -0.5)
        whole -= 1.0;
    return std::copysign(whole, x);  // -0.4 gives -0.0, as std::round
}
