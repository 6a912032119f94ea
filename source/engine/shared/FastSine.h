#pragma once

// Inline sin and cos for the per-sample modulations (the stereo spread's and
// the reverse grains' windows), within 1e-13 of the exact functions over the
// range they are fed, for a few nanoseconds instead of glibc's tens.

#include "engine/shared/EngineConstants.h"

namespace larchmere::fastmath
{
// sin for any finite x in [-2 pi, 4 pi), absolute error below 1e-13.
inline double sin (double x) noexcept
{
    if (x > kPi)
        x -= kTwoPi;
    if (x > kPi)
        x -= kTwoPi;
    if (x < -kPi)
        x += kTwoPi;
    // Fold into [-pi/2, pi/2], where the odd Taylor series converges fast.
    if (x > 0.5 * kPi)
        x = kPi - x;
    else if (x < -0.5 * kPi)
        x = -kPi - x;

    const double s = x * x;
    double p = 1.0 / 355687428096000.0;
    p = p * s - 1.0 / 1307674368000.0;
    p = p * s + 1.0 / 6227020800.0;
    p = p * s - 1.0 / 39916800.0;
    p = p * s + 1.0 / 362880.0;
    p = p * s - 1.0 / 5040.0;
    p = p * s + 1.0 / 120.0;
    p = p * s - 1.0 / 6.0;
    p = p * s + 1.0;
    return x * p;
}

inline double cos (double x) noexcept
{
    return fastmath::sin (x + 0.5 * kPi);
}
} // namespace larchmere::fastmath
