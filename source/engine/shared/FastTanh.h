#pragma once

// tanh for the tape model's saturation stages: 1 - 2 / (e^(2x) + 1), with an
// absolute error about 2e-16 (the relative error near 0 is larger, which no
// caller here depends on). It needs no clamp of its own: the exp limits its
// argument, and from |x| = 20 on the result already rounds to +-1 exactly.
// Scalar, pair and four-lane forms, lane by lane the same.

#include "engine/shared/FastExp.h"

namespace larchmere::fastmath
{
namespace detail
{
template <typename Lanes>
inline void tanhOf (const Lanes& x, Lanes& out) noexcept
{
    Lanes e;
    expOfMultiple<2> (x, e);
    out = 1.0 - 2.0 / (e + 1.0);
}
} // namespace detail

inline double tanh (double x) noexcept
{
    double out;
    detail::tanhOf (x, out);
    return out;
}

inline Double2 tanh (Double2 x) noexcept
{
    Double2 out;
    detail::tanhOf (x, out);
    return out;
}

// Any of the three forms into out; the four-lane form has no other.
template <typename Lanes>
inline void tanh (const Lanes& x, Lanes& out) noexcept
{
    detail::tanhOf (x, out);
}
} // namespace larchmere::fastmath
