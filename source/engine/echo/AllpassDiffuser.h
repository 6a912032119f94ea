#pragma once

// One Schroeder allpass section of the diffusion chain that smears the
// octave-up copy in the "Octave" mode into a shimmer instead of a second,
// distinct echo. Flat in magnitude, so chaining six of them changes only the
// phase (and so the time structure) of the signal.

#include "engine/shared/InstructionSet.h"
#include "engine/shared/RingBuffer.h"

namespace larchmere
{
class AllpassDiffuser
{
public:
    static constexpr float kGain = 0.68f;

    // Sizes the delay; the only call that allocates.
    void prepare (int lengthInSamples);

    // Forgets the delayed signal, at constant cost.
    void reset() noexcept;

    LARCHMERE_KERNEL inline float processSample (float x) noexcept
    {
        const auto delayed = delay.sampleAt (delay.getLength());
        const auto v = x + kGain * delayed;
        delay.push (v);
        return delayed - kGain * v;
    }

private:
    RingBuffer delay;
};
} // namespace larchmere
