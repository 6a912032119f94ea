#pragma once

// The soft clipper on the way back onto the tape: identity up to the knee,
// then a tanh shoulder that meets it with slope 1 and never exceeds +-1, so
// feedback above unity (the FEEDBACK knob reaches 1.08) saturates as a tape
// does instead of running away. Stateless.

#include <cmath>

namespace larchmere
{
struct SoftClipper
{
    static constexpr float kKnee = 0.5f;

    static inline float process (float v) noexcept
    {
        const auto magnitude = std::abs (v);
        if (magnitude <= kKnee)
            return v;
        const auto shaped = kKnee + kKnee * std::tanh (2.0f * (magnitude - kKnee));
        return v < 0.0f ? -shaped : shaped;
    }
};
} // namespace larchmere
