#pragma once

// The four ways the echo can sound, in the order of the "delayMode" choice.

namespace larchmere
{
enum class DelayMode
{
    tape = 0,
    pingPong = 1,
    reverse = 2,
    octave = 3
};

inline constexpr int kNumDelayModes = 4;
} // namespace larchmere
