#pragma once

// The "Reverse" mode: the input is recorded into its own buffer, and two
// grains half a cycle apart each sweep their read point from just behind the
// writer to twice the delay back, so the recording plays backwards at normal
// speed. Their sin² windows always sum to one: the second grain's window is
// the first one's complement, so one sine per sample serves both grains and
// both channels.

#include "engine/shared/EngineConstants.h"
#include "engine/shared/EngineSpec.h"
#include "engine/shared/FastSine.h"
#include "engine/shared/InstructionSet.h"
#include "engine/shared/RingBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace larchmere
{
class ReverseGrains
{
public:
    // Sizes both channels' recordings as long as the echo's tape loop; the
    // only call that allocates.
    void prepare (const EngineSpec& spec);

    // Forgets the recordings, at constant cost. The grain cycle restarts
    // with them: it is measured from what they hold.
    void reset() noexcept;

    // Back to the start of the buffer as well.
    void rewind() noexcept;

    // Records the next input sample of one channel.
    void record (int channel, float x) noexcept { recordings[size_t (channel)].push (x); }

    // Adds the two grains of one channel to sum, for the sample `offset`
    // samples past the newest recorded one (a sub-block is recorded before
    // it is read, so its sample j of n is at offset j - n). Inline, so the
    // echo's read loop keeps its own build.
    LARCHMERE_KERNEL inline float addGrains (int channel, int offset, double delay, float sum) const noexcept
    {
        const auto& recording = recordings[size_t (channel)];
        auto second = phase + 0.5;
        if (second >= 1.0)
            second -= 1.0;
        const auto first = sum + window * recording.read (offset, 2.0 * phase * delay + kReadMarginSamples);
        return first + (1.0f - window) * recording.read (offset, 2.0 * second * delay + kReadMarginSamples);
    }

    // Moves the grain cycle on by one sample at the given delay.
    LARCHMERE_KERNEL inline void advancePhase (double delay) noexcept
    {
        phase += 1.0 / std::max (delay, 1.0);
        if (phase >= 1.0)
            phase -= std::floor (phase);
        const auto sine = fastmath::sin (kPi * phase);
        window = float (sine * sine);
    }

private:
    // Keeps the nearest grain read clear of the samples being written.
    static constexpr double kReadMarginSamples = 4.0;

    void restartCycle() noexcept;

    std::array<RingBuffer, 2> recordings;
    double phase = 0.0;
    float window = 0.0f; // sin²(pi phase), the first grain's
};
} // namespace larchmere
