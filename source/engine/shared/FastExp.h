#pragma once

// An inline exp for the tape model's inner loops, where glibc's costs tens
// of nanoseconds and the model needs several per sample. Relative error
// about 3e-16 (checked in the tests). One body serves the scalar, pair and
// four-lane forms, so each lane rounds exactly as the scalar form does.

#include "engine/shared/Lanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace larchmere::fastmath
{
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

inline constexpr double kScaledLog2e = 1.4426950408889634074 * kExpTableSize;
inline constexpr double kLn2High = 0.693145751953125 / kExpTableSize;
inline constexpr double kLn2Low = 1.42860682030941723212e-6 / kExpTableSize;
inline constexpr double kRoundingShifter = 6755399441055744.0; // 1.5 x 2^52
inline constexpr double kLimit = 700.0;                        // e^700 is still a normal double
inline constexpr int kMantissaBits = 52;
inline constexpr std::int64_t kExponentBias = std::int64_t (1023) << kMantissaBits;
inline constexpr int kScaleShift = kMantissaBits - kExpTableBits;

// p 2^(j / 64) 2^m, where the bits of the shifted value are 1.5 x 2^52 plus
// n = 64 m + j: shifting (bits - j) left by 46 leaves m in the exponent
// field and drops the shifter's own bits. Only the table lookup goes lane by
// lane.
inline double scaleByPowerOfTwo (double p, double shifted) noexcept
{
    std::int64_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);
    const std::int64_t j = bits & (kExpTableSize - 1);
    const auto scaleBits =
        (static_cast<std::uint64_t> (bits - j) << kScaleShift) + static_cast<std::uint64_t> (kExponentBias);
    double scale;
    std::memcpy (&scale, &scaleBits, sizeof scale);
    return p * expTable.values[j] * scale;
}

inline Double2 scaleByPowerOfTwo (Double2 p, Double2 shifted) noexcept
{
    const Int2 bits = xsimd::bitwise_cast<Int2> (shifted);
    const Int2 j = bits & Int2 (kExpTableSize - 1);
    const Int2 scaleBits = ((bits - j) << kScaleShift) + Int2 (kExponentBias);
    alignas (16) std::int64_t index[2];
    j.store_aligned (index);
    const Double2 table { expTable.values[index[0]], expTable.values[index[1]] };
    return p * table * xsimd::bitwise_cast<Double2> (scaleBits);
}

inline void scaleByPowerOfTwo (const Double4& p, const Double4& shifted, Double4& out) noexcept
{
    const Int4 bits = (Int4)shifted;
    const Int4 j = bits & (kExpTableSize - 1);
    const Int4 scaleBits = ((bits - j) << kScaleShift) + kExponentBias;
    const Double4 table = { expTable.values[j[0]],
                            expTable.values[j[1]],
                            expTable.values[j[2]],
                            expTable.values[j[3]] };
    out = p * table * (Double4)scaleBits;
}

// e^(kFactor y) in any lane type, kFactor 1 or 2. kFactor y is clamped to
// +-700. With x = kFactor y = (64 m + j) ln2 / 64 + r and |r| <= ln2 / 128,
// e^x = 2^m 2^(j/64) e^r, and a short polynomial, evaluated in parallel
// halves to keep the dependency chain short, covers e^r. Doubling is exact,
// so scaling y by twice the constant rounds exactly as scaling 2 y does, and
// the doubling stays off the critical path.
template <int kFactor, typename Lanes>
inline void expOfMultiple (const Lanes& in, Lanes& out) noexcept
{
    static_assert (kFactor == 1 || kFactor == 2);
    constexpr double factor = kFactor;

    Lanes y;
    if constexpr (std::is_same_v<Lanes, Double4>)
        clampLanes (in, -kLimit / factor, kLimit / factor, y);
    else
        y = clampLanes (in, -kLimit / factor, kLimit / factor);
    const Lanes x = factor * y;

    const Lanes shifted = y * (factor * kScaledLog2e) + kRoundingShifter;
    const Lanes n = shifted - kRoundingShifter;
    const Lanes r = (x - n * kLn2High) - n * kLn2Low;

    // e^r to r^5: the first omitted term is below 4e-17.
    const Lanes r2 = r * r;
    const Lanes p = (1.0 + r) + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * ((1.0 / 24.0) + r * (1.0 / 120.0)));

    if constexpr (std::is_same_v<Lanes, Double4>)
        scaleByPowerOfTwo (p, shifted, out);
    else
        out = scaleByPowerOfTwo (p, shifted);
}
} // namespace detail

inline double exp (double x) noexcept
{
    double out;
    detail::expOfMultiple<1> (x, out);
    return out;
}

// e^(2 y), lane by lane the same as exp (2 y).
inline double expOfTwice (double y) noexcept
{
    double out;
    detail::expOfMultiple<2> (y, out);
    return out;
}

inline Double2 expOfTwice (Double2 y) noexcept
{
    Double2 out;
    detail::expOfMultiple<2> (y, out);
    return out;
}

inline void expOfTwice (const Double4& y, Double4& out) noexcept
{
    detail::expOfMultiple<2> (y, out);
}
} // namespace larchmere::fastmath
