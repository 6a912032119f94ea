#pragma once

// Where the engine is built to fuse multiply-adds (64-bit ARM:
// cmake/FloatContraction.cmake defines LARCHMERE_FUSES_MULTIPLY_ADD for the
// engine and its tests), the compiler decides for each expression whether to
// fuse, and it does not decide alike for a scalar expression and for the same
// expression in vector lanes. The scalar and lane forms of a unit then differ
// by the rounding of a multiply-add here and there, carried through the
// unit's state. The tests that hold the forms equal bit for bit elsewhere
// allow that much there, as a difference relative to their signal's scale.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace larchmere::test
{
#if LARCHMERE_FUSES_MULTIPLY_ADD
inline constexpr bool kFusesMultiplyAdd = true;
#else
inline constexpr bool kFusesMultiplyAdd = false;
#endif

// Bit for bit where the build does not fuse; where it does, within
// `allowedRelative` times `scale` (the size of the signal the unit carries).
inline ::testing::AssertionResult
sameUpToFusedRounding (double got, double expected, double scale, double allowedRelative)
{
    if (std::memcmp (&got, &expected, sizeof got) == 0)
        return ::testing::AssertionSuccess();
    if (kFusesMultiplyAdd && std::abs (got - expected) <= allowedRelative * scale)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " against " << expected << " (difference "
                                         << std::abs (got - expected) << (kFusesMultiplyAdd ? ", allowed " : "")
                                         << (kFusesMultiplyAdd ? allowedRelative * scale : 0.0) << ")";
}
} // namespace larchmere::test
