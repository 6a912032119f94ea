#pragma once

// The stereo spread of the echoes. Outside "Ping-Pong" the two channels read
// the tape +- half of 6 % of the delay (kept within 6..30 ms) apart, plus a
// slow 0.8 ms wobble so the sides never lock into a static comb, and the mid
// is lifted by the ratio of the stereo to the mid loudness, so the echoes
// stay as loud in mono. In "Ping-Pong" the width blends the two crossed
// lines instead.

#include "engine/shared/EngineConstants.h"
#include "engine/shared/FastSine.h"
#include "engine/shared/InstructionSet.h"

#include <algorithm>
#include <cmath>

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
    LARCHMERE_KERNEL inline void spread (int nc, const float* y, float w, bool isPingPong, float* out) noexcept
    {
        if (nc < 2)
        {
            out[0] = y[0];
            return;
        }

        if (isPingPong)
        {
            const auto a = (1.0f + w) * 0.5f;
            const auto b = (1.0f - w) * 0.5f;
            out[0] = a * y[0] + b * y[1];
            out[1] = b * y[0] + a * y[1];
            return;
        }

        // The spread decorrelates the sides, which lowers the mid; tracking the
        // two powers and lifting the mid keeps the echoes as loud in mono.
        const auto mid = (y[0] + y[1]) * 0.5f;
        const auto side = (y[0] - y[1]) * 0.5f;
        midPower += (mid * mid - midPower) * powerCoefficient;
        stereoPower += ((y[0] * y[0] + y[1] * y[1]) * 0.5f - stereoPower) * powerCoefficient;
        auto k = 1.0f;
        if (w > 0.0f && midPower > kMinMidPower)
            k = std::clamp (std::sqrt (stereoPower / midPower), 1.0f, kMaxLoudnessGain);
        out[0] = k * mid + side;
        out[1] = k * mid - side;
    }

private:
    static constexpr double kDriftHz = 0.37;
    static constexpr double kDriftDepthSeconds = 0.0008;
    static constexpr double kSpreadFraction = 0.06;
    static constexpr double kMinSpreadSeconds = 0.006;
    static constexpr double kMaxSpreadSeconds = 0.03;
    static constexpr float kMinMidPower = 1.0e-12f;
    static constexpr float kMaxLoudnessGain = 2.0f;

    double sampleRate = 48000.0;
    double driftPhase = 0.0;
    float midPower = 0.0f;
    float stereoPower = 0.0f;
    float powerCoefficient = 0.0f;
};
} // namespace larchmere
