#pragma once

// The Langevin function L(q) = coth(q) - 1/q and its slope
// L'(q) = 1/q^2 - coth^2(q) + 1, the anhysteretic curve of the hysteresis,
// for both channels in the lanes of a pair. Written plainly both lose every
// digit to cancellation as q shrinks; here a power series covers |q| < 0.1,
// the exponential form the rest, and below 1e-4 the limits q/3 and 1/3.
//
// The hysteresis divides anyway, so the function comes as a ratio it folds
// into its own division: L = numerator / denominator and
// L' = slopeNumerator / denominator^2, with a positive denominator. The
// exponential form takes e = e^(2q), signed, from the caller, who may have
// most of it ready before q is known:
// L = (q (e + 1) - (e - 1)) / (q (e - 1)), where q (e - 1) is positive for
// either sign of q, and the slope numerator is (e - 1)^2 - 4 q^2 e. The other
// forms' denominator is 1. Gathering the numerator as e (q - 1) + (q + 1)
// loses at most a few hundred ulps to cancellation from |q| = 0.1 on
// (relative 3e-13), as the plain form does.

#include "engine/shared/FastExp.h"
#include "engine/shared/Lanes.h"

namespace larchmere::langevin
{
using fastmath::Double2;
using fastmath::splat;

struct Ratio
{
    Double2 numerator;
    Double2 denominator;
    Double2 slopeNumerator;
};

// From |q| = 30 on, coth(q) differs from 1 by less than 1e-25, so
// L = sign(q) (1 - 1/|q|) and L' = 1/q^2 to double precision. The exponential
// form would overflow out there (its slope from |q| = 177 on).
inline constexpr double kAsymptoticFrom = 30.0;

// Below this |q| the power series; from it on (and below kAsymptoticFrom)
// the exponential form.
inline constexpr double kSeriesBelow = 0.1;

// For |q| below kAsymptoticFrom in both lanes.
inline Ratio ratioBelowAsymptote (Double2 q, Double2 expOfTwiceQ) noexcept
{
    constexpr double kLinearBelow = 0.0001;
    const Double2 a = xsimd::abs (q);

    // Each form only when a lane needs it: the fields of loud material keep
    // both lanes on the exponential form for long stretches, quiet material
    // on the series.
    const auto linear = a < splat (kLinearBelow);
    const auto series = a < splat (kSeriesBelow);
    Ratio result { splat (0.0), splat (1.0), splat (0.0) };
    if (! xsimd::all (series))
    {
        // Each gathered as one multiply-add on e, whose factors and addends
        // do not wait for e: e arrives last, at the end of the caller's
        // path from one magnetisation to the next.
        const Double2 e = expOfTwiceQ;
        result.numerator = e * (q - 1.0) + (q + 1.0);
        result.denominator = q * e - q;
        result.slopeNumerator = e * (e - (2.0 + 4.0 * (q * q))) + 1.0;
    }
    if (xsimd::any (series))
    {
        // L(q) = sum c_n q^(2n-1), c_n = 2^(2n) B_(2n) / (2n)!; each term is
        // about (q / pi)^2 of the one before, so at q = 0.1 the seventh is
        // below 1e-18 of the first.
        constexpr double c1 = 1.0 / 3.0, c2 = -1.0 / 45.0, c3 = 2.0 / 945.0, c4 = -1.0 / 4725.0, c5 = 2.0 / 93555.0,
                         c6 = -1382.0 / 638512875.0;
        const Double2 s = q * q;
        const Double2 s2 = s * s;
        const Double2 seriesValue = ((c1 + s * c2) + s2 * ((c3 + s * c4) + s2 * (c5 + s * c6))) * q;
        const Double2 seriesSlope =
            (c1 + s * (3.0 * c2)) + s2 * ((5.0 * c3 + s * (7.0 * c4)) + s2 * (9.0 * c5 + s * (11.0 * c6)));
        result.numerator =
            xsimd::select (series, xsimd::select (linear, q * (1.0 / 3.0), seriesValue), result.numerator);
        result.denominator = xsimd::select (series, splat (1.0), result.denominator);
        result.slopeNumerator =
            xsimd::select (series, xsimd::select (linear, splat (1.0 / 3.0), seriesSlope), result.slopeNumerator);
    }
    return result;
}

// For any q; a lane from kAsymptoticFrom on takes the asymptotic form.
inline Ratio ratio (Double2 q, Double2 expOfTwiceQ) noexcept
{
    Ratio result = ratioBelowAsymptote (q, expOfTwiceQ);
    const Double2 a = xsimd::abs (q);
    const auto asymptotic = a >= splat (kAsymptoticFrom);
    if (xsimd::any (asymptotic))
    {
        const Double2 reciprocal = 1.0 / a;
        const Double2 value = 1.0 - reciprocal;
        result.numerator = xsimd::select (asymptotic, xsimd::select (q < splat (0.0), -value, value), result.numerator);
        result.denominator = xsimd::select (asymptotic, splat (1.0), result.denominator);
        result.slopeNumerator = xsimd::select (asymptotic, reciprocal * reciprocal, result.slopeNumerator);
    }
    return result;
}
} // namespace larchmere::langevin
