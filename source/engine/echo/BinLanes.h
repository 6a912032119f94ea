#pragma once

// Eight spectral bins at a time, for the octave shifter's passes over the
// bins and its transform's split. The compiler's own vector types, so the
// baseline build runs them as two SSE2 halves and the AVX2 build in one
// register: xsimd has no eight-lane form inside a wide kernel (see
// engine/shared/Lanes.h). Each lane rounds exactly as the same operation on
// one float does. Vectors go by reference or inside a struct, as a wide
// vector passed by value would differ between the builds' calling
// conventions.

#include <cstring>

namespace larchmere
{
constexpr int kLanes = 8;
using FloatLanes = float __attribute__ ((vector_size (kLanes * sizeof (float))));
using IntLanes = int __attribute__ ((vector_size (kLanes * sizeof (int))));

// Arrays over the bins are padded to whole lanes.
constexpr int paddedBins (int numBins)
{
    return (numBins + kLanes - 1) / kLanes * kLanes;
}

// (a + ib)(c + id), written out so the loops stay plain arithmetic; one body
// for a bin (float) and for eight (FloatLanes).
template <typename T>
struct ComplexOf
{
    T re, im;
};
using Complex = ComplexOf<float>;
using ComplexLanes = ComplexOf<FloatLanes>;

template <typename T>
inline ComplexOf<T> multiply (const ComplexOf<T>& a, const ComplexOf<T>& b) noexcept
{
    return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re };
}

template <typename T>
inline ComplexOf<T> conjugate (const ComplexOf<T>& a) noexcept
{
    return { a.re, -a.im };
}

// a where the mask holds (a bool, or all ones in a lane), else b.
template <typename T, typename Mask>
inline ComplexOf<T> choose (const Mask& first, const ComplexOf<T>& a, const ComplexOf<T>& b) noexcept
{
    return { first ? a.re : b.re, first ? a.im : b.im };
}

// Lanes from and to memory of any alignment.
template <typename Lanes, typename Element>
inline void loadLanes (const Element* from, Lanes& lanes) noexcept
{
    static_assert (sizeof (Lanes) == kLanes * sizeof (Element), "one element per lane");
    std::memcpy (&lanes, from, sizeof (lanes));
}

template <typename Lanes, typename Element>
inline void storeLanes (const Lanes& lanes, Element* to) noexcept
{
    static_assert (sizeof (Lanes) == kLanes * sizeof (Element), "one element per lane");
    std::memcpy (to, &lanes, sizeof (lanes));
}

inline ComplexLanes loadComplex (const float* re, const float* im) noexcept
{
    ComplexLanes z;
    loadLanes (re, z.re);
    loadLanes (im, z.im);
    return z;
}

inline void storeComplex (const ComplexLanes& z, float* re, float* im) noexcept
{
    storeLanes (z.re, re);
    storeLanes (z.im, im);
}
} // namespace larchmere
