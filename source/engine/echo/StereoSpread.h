#pragma once

// The stereo spread of the echoes. Outside "Ping-Pong" the two channels read
// the tape +- half of 6 % of the delay (kept within 6..30 ms) apart, plus a
// slow 0.8 ms wobble so the sides never lock into a static comb, and the mid
// is lifted by the ratio of the stereo to the mid loudness, so the echoes
// stay as loud in mono. In "Ping-Pong" the width blends the two crossed
// lines instead.

#include "engine/shared/EngineConstants.h"
#include "engine/shared/FastMath.h"
#include "engine/shared/InstructionSet.h"

#include <algorithm>

namespace larchmere
{
struct EngineSpec;

class StereoSpread
{
public:
    void prepare (const EngineSpec& spec) noexcept;

    // Forgets the loudness, which holds some of the echo.
    void reset() noexcept;

    // Restarts the wobble as well.
    void rewind() noexcept;

    // One sample on: the read offset (samples) of each side for a width w
    // (0 in ping-pong or at no width). Inline, so the echo's read loop keeps
    // its own build.
    LARCHMERE_KERNEL inline double nextOffset (double delaySamples, float w, bool isPingPong) noexcept
    {
        driftPhase += kDriftHz / sampleRate;
        if (driftPhase >= 1.0)
            driftPhase -= 1.0;

        if (isPingPong || ! (w > 0.0f))
            return 0.0;
        const auto spreadSeconds =
            std::clamp (kSpreadFraction * delaySamples / sampleRate, kMinSpreadSeconds, kMaxSpreadSeconds);
        return (fastmath::sin (kTwoPi * driftPhase) * kDriftDepthSeconds + spreadSeconds) * (double (w) / 2.0) *
               sampleRate;
    }

    // Spreads the echoes y of nc channels at width w into out.
    void spread (int nc, const float* y, float w, bool isPingPong, float* out) noexcept;

private:
    static constexpr double kDriftHz = 0.37;
    static constexpr double kDriftDepthSeconds = 0.0008;
    static constexpr double kSpreadFraction = 0.06;
    static constexpr double kMinSpreadSeconds = 0.006;
    static constexpr double kMaxSpreadSeconds = 0.03;

    double sampleRate = 48000.0;
    double driftPhase = 0.0;
    float midPower = 0.0f;
    float stereoPower = 0.0f;
    float powerCoefficient = 0.0f;
};
} // namespace larchmere
