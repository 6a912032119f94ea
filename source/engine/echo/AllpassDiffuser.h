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

    // A block of n samples in place. While the delay remembers everything,
    // its oldest samples lie in order at the writer, each read once and
    // overwritten by the sample that reads it: so each stretch of storage up
    // to its end is one pass whose lanes are independent, which the compiler
    // vectorises; the same operations as processSample, so the same output
    // bit for bit. Just after a reset the forgotten samples must read as
    // zero, which processSample knows how to do.
    LARCHMERE_KERNEL inline void processBlock (float* x, int n) noexcept
    {
        if (! delay.remembersEverything())
        {
            for (int i = 0; i < n; ++i)
                x[i] = processSample (x[i]);
            return;
        }
        for (int done = 0; done < n;)
        {
            const auto run = delay.oldestRun (n - done);
            diffuseRun (run.samples, x + done, run.count);
            delay.advance (run.count);
            done += run.count;
        }
    }

private:
    // The ring's oldest samples and the block never overlap.
    LARCHMERE_KERNEL static inline void diffuseRun (float* __restrict stored, float* __restrict x, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const auto delayed = stored[i];
            const auto v = x[i] + kGain * delayed;
            stored[i] = v;
            x[i] = delayed - kGain * v;
        }
    }

    RingBuffer delay;
};
} // namespace larchmere
