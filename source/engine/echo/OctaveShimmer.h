#pragma once

// The "Octave" mode's shimmer: each channel's echo is shifted up an octave,
// smeared by six allpass diffusers so it blooms instead of repeating as a
// second distinct echo, and mixed with the plain echo. A low-pass in the
// feedback path keeps the octaves from piling up into a whistle.

#include "engine/echo/AllpassDiffuser.h"
#include "engine/echo/OctaveShifter.h"
#include "engine/shared/Biquad.h"
#include "engine/shared/EngineSpec.h"
#include "engine/shared/InstructionSet.h"

#include <array>

namespace larchmere
{
class OctaveShimmer
{
public:
    // How much earlier than the echo the shifter must be fed.
    static constexpr double kLatencySamples = OctaveShifter::kLatencySamples;
    static constexpr float kFeedbackScale = 0.82f;

    void prepare (const EngineSpec& spec);

    // Forgets what the shifters, the diffusers and the feedback filter hold;
    // the shifters' frames start afresh, as they are cut from that input.
    void reset() noexcept;

    // One channel's sub-block of n samples: echo becomes the echo plus its
    // diffused octave, which is made of shifterInput, the tape read
    // kLatencySamples later than the echo, in place. Each stage runs over the
    // whole block, which gives the diffusers their vector passes. Inline,
    // with the feedback filter, so the echo's loops keep their own build.
    LARCHMERE_KERNEL inline void process (int channel, float* echo, float* shifterInput, int n) noexcept
    {
        shifters[size_t (channel)].processBlock (shifterInput, n);
        for (auto& diffuser : diffusers[size_t (channel)])
            diffuser.processBlock (shifterInput, n);
        for (int j = 0; j < n; ++j)
            echo[j] = kDirectGain * echo[j] + kDiffusedGain * shifterInput[j];
    }

    // The feedback low-pass, per channel.
    LARCHMERE_KERNEL inline float filterFeedback (int channel, float v) noexcept
    {
        return float (feedbackFilter.processSample (channel, double (v)));
    }

private:
    static constexpr int kNumDiffusers = 6;
    static constexpr float kDirectGain = 0.7f;
    static constexpr float kDiffusedGain = 0.7f;

    Biquad feedbackFilter;
    std::array<std::array<AllpassDiffuser, kNumDiffusers>, 2> diffusers;
    std::array<OctaveShifter, 2> shifters;
};
} // namespace larchmere
