#pragma once

// Inline replacements for the transcendental functions of the tape model's
// inner loop. glibc's tanh costs tens of nanoseconds and the model needs
// several per sample; these cost a few, inline. exp and tanh stay within about
// 4e-16 of the exact functions, sin and cos within 5e-14 and the Langevin
// function within 1e-10 relative (checked in the tests): far below anything
// audible and below the model's own single-precision steps. The pair forms
// (Double2) run two independent values, one per channel, through the same
// operations in the two lanes of one SIMD register (xsimd: SSE2 on x86-64,
// NEON on 64-bit ARM): each lane rounds exactly as the scalar form does, so
// stereo costs little more than mono and the results are bit-identical.

#include "engine/shared/EngineConstants.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace larchmere::fastmath
{
using Double2 = xsimd::make_sized_batch_t<double, 2>;
using Int2 = xsimd::make_sized_batch_t<std::int64_t, 2>;
static_assert (! std::is_void_v<Double2>, "the paired tape chain needs two double lanes (SSE2 or 64-bit NEON)");

inline Double2 splat (double x) noexcept
{
    return Double2 (x);
}

// Limits both lanes to [low, high]. A NaN lane stays NaN, as the scalar
// forms' comparisons leave it: SIMD min and max return their second operand
// when either is NaN, which gives exactly that.
inline Double2 clampLanes (Double2 x, double low, double high) noexcept
{
    return xsimd::min (splat (high), xsimd::max (splat (low), x));
}

namespace detail
{
inline constexpr int kExpTableBits = 6;
inline constexpr int kExpTableSize = 1 << kExpTableBits;

// 2^(j / 64) for j = 0 .. 63.
struct ExpTable
{
    double values[kExpTableSize];
    ExpTable() noexcept
    {
        for (int j = 0; j < kExpTableSize; ++j)
            values[j] = std::exp2 (static_cast<double> (j) / kExpTableSize);
    }
};

// Built once at start-up, so lookups need no initialisation guard.
inline const ExpTable expTable;

// The exp's steps, shared by its scalar, pair and four-lane forms.
inline constexpr double kScaledLog2e = 1.4426950408889634074 * kExpTableSize;
inline constexpr double kLn2High = 0.693145751953125 / kExpTableSize;
inline constexpr double kLn2Low = 1.42860682030941723212e-6 / kExpTableSize;
inline constexpr double kRoundingShifter = 6755399441055744.0; // 1.5 x 2^52
inline constexpr double kHalfLimit = 350.0;                    // of e^(2y): e^700 is still a normal double
inline constexpr int kMantissaBits = 52;
inline constexpr std::int64_t kExponentBias = std::int64_t (1023) << kMantissaBits;
} // namespace detail

// e^x, relative error about 3e-16. Inputs are clamped to +-700, where e^x is
// still a normal double. x = (64 m + j) ln2 / 64 + r with |r| <= ln2 / 128,
// so e^x = 2^m 2^(j/64) e^r and a short polynomial, evaluated in parallel
// halves to keep the dependency chain short, covers e^r.
inline double exp (double x) noexcept
{
    using namespace detail;
    constexpr double kLimit = 700.0;

    x = x < -kLimit ? -kLimit : (x > kLimit ? kLimit : x);

    const double shifted = x * kScaledLog2e + kRoundingShifter;
    const double n = shifted - kRoundingShifter;
    const double r = (x - n * kLn2High) - n * kLn2Low;

    // e^r to r^5: the first omitted term is below 4e-17.
    const double r2 = r * r;
    const double p = (1.0 + r) + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * ((1.0 / 24.0) + r * (1.0 / 120.0)));

    std::int64_t shiftedBits;
    std::memcpy (&shiftedBits, &shifted, sizeof shiftedBits);
    const auto whole = static_cast<std::int32_t> (shiftedBits);
    const int j = whole & (detail::kExpTableSize - 1);
    const std::int64_t exponent = (whole >> detail::kExpTableBits) + 1023;
    const std::uint64_t scaleBits = static_cast<std::uint64_t> (exponent) << 52;
    double scale;
    std::memcpy (&scale, &scaleBits, sizeof scale);
    return p * detail::expTable.values[j] * scale;
}

// tanh with an absolute error about 2e-16 (the relative error near 0 is
// larger, which no caller here depends on).
inline double tanh (double x) noexcept
{
    constexpr double kSaturated = 20.0; // tanh(20) rounds to 1
    x = x < -kSaturated ? -kSaturated : (x > kSaturated ? kSaturated : x);
    return 1.0 - 2.0 / (fastmath::exp (2.0 * x) + 1.0);
}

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

// The Langevin function L(q) = coth(q) - 1/q and its slope
// L'(q) = 1/q^2 - coth^2(q) + 1. Written plainly both lose every digit to
// cancellation as q shrinks; here a power series covers |q| < 0.1 and the
// exponential form, with one shared division, the rest. Below 1e-4 the model
// takes q/3 and 1/3.
struct Langevin
{
    double value;
    double slope;
};

// From |q| = 30 on, coth(q) differs from 1 by less than 1e-25, so
// L = sign(q) (1 - 1/|q|) and L' = 1/q^2 to double precision. The exponential
// form would overflow out there (its slope from |q| = 177 on).
inline constexpr double kLangevinAsymptoticFrom = 30.0;

inline Langevin langevin (double q) noexcept
{
    constexpr double kLinearBelow = 0.0001;
    constexpr double kSeriesBelow = 0.1;

    const double a = std::abs (q);
    if (a < kLinearBelow)
        return { q / 3.0, 1.0 / 3.0 };

    if (a >= kLangevinAsymptoticFrom)
    {
        const double inverse = 1.0 / a;
        const double value = 1.0 - inverse;
        return { q < 0.0 ? -value : value, inverse * inverse };
    }

    if (a < kSeriesBelow)
    {
        // L(q) = sum c_n q^(2n-1), c_n = 2^(2n) B_(2n) / (2n)!; each term is
        // about (q / pi)^2 of the one before, so at q = 0.1 the seventh is
        // below 1e-18 of the first.
        constexpr double c1 = 1.0 / 3.0, c2 = -1.0 / 45.0, c3 = 2.0 / 945.0, c4 = -1.0 / 4725.0, c5 = 2.0 / 93555.0,
                         c6 = -1382.0 / 638512875.0;
        const double s = q * q;
        const double s2 = s * s;
        const double value = (c1 + s * c2) + s2 * ((c3 + s * c4) + s2 * (c5 + s * c6));
        const double slope =
            (c1 + s * (3.0 * c2)) + s2 * ((5.0 * c3 + s * (7.0 * c4)) + s2 * (9.0 * c5 + s * (11.0 * c6)));
        return { value * q, slope };
    }

    // coth a = (e + 1) / (e - 1) with e = e^(2a) >= 1.22: the remaining
    // cancellation costs at most a few hundred ulps.
    const double e = fastmath::exp (2.0 * a);
    const double plus = e + 1.0;
    const double minus = e - 1.0;
    const double inverse = 1.0 / (a * minus);
    const double value = (a * plus - minus) * inverse;
    const double slope = (minus * minus - a * a * plus * plus) * inverse * inverse + 1.0;
    return { q < 0.0 ? -value : value, slope };
}
// e^(2 y) for a pair; the same steps as the scalar exp of 2 y, lane by lane.
// Doubling is exact, so scaling y by twice the constant rounds exactly as
// scaling 2 y does, and the doubling leaves the critical path. The scale is
// built in the register: the bits of the shifted value are 1.5 x 2^52 plus
// n = 64 m + j, so shifting (bits - j) left by 46 leaves m in the exponent
// field and drops the shifter's own bits; only the table lookup goes lane by
// lane.
inline Double2 expOfTwice (Double2 y) noexcept
{
    using namespace detail;

    y = clampLanes (y, -kHalfLimit, kHalfLimit);
    const Double2 x = 2.0 * y;

    const Double2 shifted = y * (2.0 * kScaledLog2e) + kRoundingShifter;
    const Double2 n = shifted - kRoundingShifter;
    const Double2 r = (x - n * kLn2High) - n * kLn2Low;

    const Double2 r2 = r * r;
    const Double2 p = (1.0 + r) + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * ((1.0 / 24.0) + r * (1.0 / 120.0)));

    const Int2 bits = xsimd::bitwise_cast<Int2> (shifted);
    const Int2 j = bits & Int2 (detail::kExpTableSize - 1);
    const Int2 scaleBits = ((bits - j) << (kMantissaBits - detail::kExpTableBits)) + Int2 (kExponentBias);

    alignas (16) std::int64_t index[2];
    j.store_aligned (index);
    const Double2 table { detail::expTable.values[index[0]], detail::expTable.values[index[1]] };
    return p * table * xsimd::bitwise_cast<Double2> (scaleBits);
}

// The same values as the scalar tanh, without its clamp: expOfTwice limits
// its own argument, and from |x| = 20 on 1 - 2 / (e^(2x) + 1) already rounds
// to +-1 exactly, so a larger x gives the same +-1 as the clamped one.
inline Double2 tanh (Double2 x) noexcept
{
    return 1.0 - 2.0 / (expOfTwice (x) + 1.0);
}

// Four lanes: two samples of both channels, for the stages that carry
// nothing from one sample to the next. The compiler's own vector type, so the
// baseline build runs it as two SSE2 halves and the AVX2/FMA build (see
// InstructionSet.h) in one register. Passed by reference, as a wide vector
// passed by value would differ between the builds' calling conventions.
using Double4 = double __attribute__ ((vector_size (32)));
using Int4 = std::int64_t __attribute__ ((vector_size (32)));

namespace detail
{
// Limits each lane to [low, high] as clampLanes does, with the lane choices
// of SSE's max and min: the second operand where the comparison fails, which
// carries a NaN through.
inline void clampLanes (const Double4& x, double low, double high, Double4& out) noexcept
{
    const Double4 lows = { low, low, low, low };
    const Double4 highs = { high, high, high, high };
    const Int4 belowLow = lows > x;
    const Double4 raised = (Double4)(((Int4)lows & belowLow) | ((Int4)x & ~belowLow));
    const Int4 aboveHigh = highs < raised;
    out = (Double4)(((Int4)highs & aboveHigh) | ((Int4)raised & ~aboveHigh));
}
} // namespace detail

// e^(2 y) for four lanes, each lane by the same steps as expOfTwice (Double2).
inline void expOfTwice (const Double4& in, Double4& out) noexcept
{
    using namespace detail;

    Double4 y;
    detail::clampLanes (in, -kHalfLimit, kHalfLimit, y);
    const Double4 x = 2.0 * y;
    const Double4 shifted = y * (2.0 * kScaledLog2e) + kRoundingShifter;
    const Double4 n = shifted - kRoundingShifter;
    const Double4 r = (x - n * kLn2High) - n * kLn2Low;
    const Double4 r2 = r * r;
    const Double4 p = (1.0 + r) + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * ((1.0 / 24.0) + r * (1.0 / 120.0)));

    const Int4 bits = (Int4)shifted;
    const Int4 j = bits & (detail::kExpTableSize - 1);
    const Int4 scaleBits = ((bits - j) << (kMantissaBits - detail::kExpTableBits)) + kExponentBias;
    const Double4 table = { detail::expTable.values[j[0]],
                            detail::expTable.values[j[1]],
                            detail::expTable.values[j[2]],
                            detail::expTable.values[j[3]] };
    out = p * table * (Double4)scaleBits;
}

// tanh for four lanes, each lane by the same steps as tanh (Double2).
inline void tanh (const Double4& in, Double4& out) noexcept
{
    Double4 e;
    expOfTwice (in, e);
    out = 1.0 - 2.0 / (e + 1.0);
}

struct Langevin2
{
    Double2 value;
    Double2 slope;
};

// The Langevin function for a pair. Both lanes compute all three forms and
// keep the one their own magnitude selects; the forms a lane discards may be
// infinite or NaN, which the selection drops.
inline Langevin2 langevin (Double2 q) noexcept
{
    constexpr double kLinearBelow = 0.0001;
    constexpr double kSeriesBelow = 0.1;
    const Double2 a = xsimd::abs (q);

    constexpr double c1 = 1.0 / 3.0, c2 = -1.0 / 45.0, c3 = 2.0 / 945.0, c4 = -1.0 / 4725.0, c5 = 2.0 / 93555.0,
                     c6 = -1382.0 / 638512875.0;
    const Double2 s = q * q;
    const Double2 s2 = s * s;
    const Double2 seriesValue = ((c1 + s * c2) + s2 * ((c3 + s * c4) + s2 * (c5 + s * c6))) * q;
    const Double2 seriesSlope =
        (c1 + s * (3.0 * c2)) + s2 * ((5.0 * c3 + s * (7.0 * c4)) + s2 * (9.0 * c5 + s * (11.0 * c6)));

    const Double2 e = expOfTwice (a);
    const Double2 plus = e + 1.0;
    const Double2 minus = e - 1.0;
    const Double2 inverse = 1.0 / (a * minus);
    const Double2 magnitude = (a * plus - minus) * inverse;
    const Double2 expValue = xsimd::select (q < splat (0.0), -magnitude, magnitude);
    const Double2 expSlope = (minus * minus - a * a * plus * plus) * inverse * inverse + 1.0;

    const auto linear = a < splat (kLinearBelow);
    const auto series = a < splat (kSeriesBelow);
    Langevin2 result { xsimd::select (linear, q / 3.0, xsimd::select (series, seriesValue, expValue)),
                       xsimd::select (linear, splat (1.0 / 3.0), xsimd::select (series, seriesSlope, expSlope)) };

    // Never taken by the tape model's fields, so a branch costs less than
    // another division in every call.
    const auto asymptotic = a >= splat (kLangevinAsymptoticFrom);
    if (xsimd::any (asymptotic))
    {
        const Double2 reciprocal = 1.0 / a;
        const Double2 value = 1.0 - reciprocal;
        result.value = xsimd::select (asymptotic, xsimd::select (q < splat (0.0), -value, value), result.value);
        result.slope = xsimd::select (asymptotic, reciprocal * reciprocal, result.slope);
    }
    return result;
}

// The Langevin function for a pair as a ratio, L = numerator / denominator and
// L' = slopeNumerator / denominator^2, with a positive denominator, for a
// caller that divides anyway and can fold this division into its own. The
// same three forms as above; the exponential one takes e = e^(2q), signed,
// from the caller, who may have most of it ready before q is known:
// L = (q (e + 1) - (e - 1)) / (q (e - 1)), where q (e - 1) is positive for
// either sign of q, and the slope numerator is (e - 1)^2 - 4 q^2 e. The other
// forms' denominator is 1. The exponential form is used from |q| = 0.1 on,
// where gathering the numerator as e (q - 1) + (q + 1) loses at most a few
// hundred ulps to cancellation (relative 3e-13), as the plain form does.
struct LangevinRatio2
{
    Double2 numerator;
    Double2 denominator;
    Double2 slopeNumerator;
};

// For |q| below kLangevinAsymptoticFrom in both lanes.
inline LangevinRatio2 langevinRatioBelowAsymptote (Double2 q, Double2 expOfTwiceQ) noexcept
{
    constexpr double kLinearBelow = 0.0001;
    constexpr double kSeriesBelow = 0.1;
    const Double2 a = xsimd::abs (q);

    // Each form only when a lane needs it: the fields of loud material keep
    // both lanes on the exponential form for long stretches, quiet material
    // on the series.
    const auto linear = a < splat (kLinearBelow);
    const auto series = a < splat (kSeriesBelow);
    LangevinRatio2 result { splat (0.0), splat (1.0), splat (0.0) };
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

inline LangevinRatio2 langevinRatio (Double2 q, Double2 expOfTwiceQ) noexcept
{
    LangevinRatio2 result = langevinRatioBelowAsymptote (q, expOfTwiceQ);
    const Double2 a = xsimd::abs (q);
    const auto asymptotic = a >= splat (kLangevinAsymptoticFrom);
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

inline LangevinRatio2 langevinRatio (Double2 q) noexcept
{
    return langevinRatio (q, expOfTwice (q));
}
} // namespace larchmere::fastmath
