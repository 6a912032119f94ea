#pragma once

// The engine's two lane types. A pair (Double2) carries the two channels of
// one sample through the same operations in the two lanes of one SIMD
// register (xsimd: SSE2 on x86-64, NEON on 64-bit ARM); each lane rounds
// exactly as the scalar form does, so stereo costs little more than mono and
// the channels stay bit-identical for the same input. Four lanes (Double4)
// carry two samples of both channels, for the stages that carry nothing from
// one sample to the next.
//
// Two vocabularies, because neither covers both types. xsimd picks its
// register width for the whole translation unit from the compiler's target
// macros, and our wide build is a function attribute inside a baseline unit
// (InstructionSet.h), so xsimd has no four-lane double there. The compiler's
// own vector type has four lanes in either build, but no portable square
// root, minimum, maximum or lane test, which the pair's users need on both
// processor families. The functions below give both types the same names
// where they share a job.

#include <xsimd/xsimd.hpp>

#include <cstdint>
#include <type_traits>

namespace larchmere::fastmath
{
using Double2 = xsimd::make_sized_batch_t<double, 2>;
using Int2 = xsimd::make_sized_batch_t<std::int64_t, 2>;
static_assert (! std::is_void_v<Double2>, "the paired tape chain needs two double lanes (SSE2 or 64-bit NEON)");

// The compiler's own vector type, so the baseline build runs it as two SSE2
// halves and the AVX2/FMA build in one register. Passed by reference, as a
// wide vector passed by value would differ between the builds' calling
// conventions.
using Double4 = double __attribute__ ((vector_size (32)));
using Int4 = std::int64_t __attribute__ ((vector_size (32)));

inline Double2 splat (double x) noexcept
{
    return Double2 (x);
}

// Limits x to [low, high]. A NaN stays NaN in every form: the scalar form's
// comparisons both fail, and SIMD min and max return their second operand
// when either is NaN.
inline double clampLanes (double x, double low, double high) noexcept
{
    return x < low ? low : (x > high ? high : x);
}

inline Double2 clampLanes (Double2 x, double low, double high) noexcept
{
    return xsimd::min (splat (high), xsimd::max (splat (low), x));
}

// The four-lane form with the lane choices of SSE's max and min: the second
// operand where the comparison fails, which carries a NaN through.
inline void clampLanes (const Double4& x, double low, double high, Double4& out) noexcept
{
    const Double4 lows = { low, low, low, low };
    const Double4 highs = { high, high, high, high };
    const Int4 belowLow = lows > x;
    const Double4 raised = (Double4)(((Int4)lows & belowLow) | ((Int4)x & ~belowLow));
    const Int4 aboveHigh = highs < raised;
    out = (Double4)(((Int4)highs & aboveHigh) | ((Int4)raised & ~aboveHigh));
}
} // namespace larchmere::fastmath
