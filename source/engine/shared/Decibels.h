#pragma once

// Decibels and amplitude gains, one formula each way. Not JUCE's Decibels:
// that one floors at -100 dB and scales by 0.05 instead of dividing by 20,
// which rounds differently, and the engine's stored settings and tests hold
// the values these give.

#include <cmath>

namespace larchmere::decibels
{
template <typename Value>
Value toGain (Value decibels) noexcept
{
    return std::pow (Value (10), decibels / Value (20));
}

template <typename Value>
Value fromGain (Value gain) noexcept
{
    return Value (20) * std::log10 (gain);
}
} // namespace larchmere::decibels
