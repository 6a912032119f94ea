#pragma once

// The low cut and high cut on the echo output. Each is a second-order
// Butterworth section whose corner glides exponentially (30 ms) so sweeping a
// knob never zippers, and which is cross-faded in and out (20 ms) instead of
// being switched, so turning a cut on or off never clicks. A cut that is
// turned off first glides to the edge of the audio band and only then fades
// out, so what is faded is already nearly transparent.

#include "engine/shared/Biquad.h"
#include "engine/shared/EngineSpec.h"
#include "engine/shared/InstructionSet.h"

namespace larchmere
{
class CutFilter
{
public:
    // The knobs' ranges: targets outside them are clamped.
    static constexpr float kLowCutMinHz = float (kLowCutScaleHz.front());
    static constexpr float kLowCutMaxHz = float (kLowCutScaleHz.back());
    static constexpr float kHighCutMinHz = float (kHighCutScaleHz.front());
    static constexpr float kHighCutMaxHz = float (kHighCutScaleHz.back());

    // Stores the sample rate, rewinds, then designs both filters.
    void prepare (const EngineSpec& spec) noexcept;

    // Sets the target corner frequencies; with noRamp they apply at once.
    void set (float lowHz, float highHz, bool noRamp) noexcept;

    // Advances the glides and fades by numSamples; call once per sub-block
    // before filtering. force redesigns both filters even if nothing moved.
    void update (int numSamples, bool force) noexcept;

    // Clears the filter states: what they hold of past audio.
    void reset() noexcept;

    // Also lands the corners on their targets and settles the engages, as
    // a freshly prepared filter starts.
    void rewind() noexcept;

    float processSample (int channel, float v) noexcept
    {
        const double value = v;
        const double afterLowCut = crossfade (value, lowCut.processSample (channel, value), lowEngage);
        return static_cast<float> (crossfade (afterLowCut, highCut.processSample (channel, afterLowCut), highEngage));
    }

    // Both channels at once, in the lanes of one register, each lane as
    // processSample gives it. Inline, so the echo's mixing loop keeps its own
    // build.
    LARCHMERE_KERNEL inline fastmath::Double2 processPair (fastmath::Double2 value) noexcept
    {
        const auto afterLowCut = crossfade (value, lowCut.processPair (value), lowEngage);
        return crossfade (afterLowCut, highCut.processPair (afterLowCut), highEngage);
    }

    float getLowFrequency() const noexcept { return lowCurrent; }
    float getHighFrequency() const noexcept { return highCurrent; }
    float getLowEngage() const noexcept { return lowEngage; }
    float getHighEngage() const noexcept { return highEngage; }
    const BiquadCoefficients& getLowCutCoefficients() const noexcept { return lowCut.getCoefficients(); }
    const BiquadCoefficients& getHighCutCoefficients() const noexcept { return highCut.getCoefficients(); }

private:
    // A disengaged cut passes the input untouched; on the way in and out it
    // fades between the two.
    template <typename Sample>
    static Sample crossfade (Sample input, Sample filtered, float engage) noexcept
    {
        return engage > 0.0f ? input + (filtered - input) * static_cast<double> (engage) : input;
    }

    float lowEngageTarget() const noexcept;
    float highEngageTarget() const noexcept;
    static void moveEngage (float& engage, float target, float step, bool frequencySettled) noexcept;

    double sampleRate = 48000.0;
    float lowTarget = kLowCutMinHz;
    float highTarget = kHighCutMaxHz;
    float lowCurrent = kLowCutMinHz;
    float highCurrent = kHighCutMaxHz;
    float lowEngage = 0.0f;
    float highEngage = 0.0f;
    Biquad lowCut;  // high-pass
    Biquad highCut; // low-pass
};
} // namespace larchmere
