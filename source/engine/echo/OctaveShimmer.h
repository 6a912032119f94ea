#pragma once

// The "Octave" mode's shimmer: each channel's echo is shifted up an octave,
// smeared by six allpass diffusers so it blooms instead of repeating as a
// second distinct echo, and mixed with the plain echo. A low-pass in the
// feedback path keeps the octaves from piling up into a whistle.

#include "engine/echo/AllpassDiffuser.h"
#include "engine/echo/OctaveShifter.h"
#include "engine/shared/Biquad.h"
#include "engine/shared/EngineSpec.h"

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

    // The echo of one channel plus its diffused octave; shifterInput is the
    // tape read kLatencySamples later than direct.
    float process (int channel, float direct, float shifterInput) noexcept;

    // The feedback low-pass, per channel.
    float filterFeedback (int channel, float v) noexcept;

private:
    static constexpr int kNumDiffusers = 6;

    Biquad feedbackFilter;
    std::array<std::array<AllpassDiffuser, kNumDiffusers>, 2> diffusers;
    std::array<OctaveShifter, 2> shifters;
};
} // namespace larchmere
