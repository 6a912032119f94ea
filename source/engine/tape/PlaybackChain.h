#pragma once

// What the playback head returns: de-emphasis, the head bumps, the gap-loss
// low-pass and a shelf, a second soft saturation of the lows and a 5 Hz
// high-pass that removes what is left of DC (the bias, any remanence).
// Written once over the sample type: one channel as double, or both channels
// in SIMD lanes.

#include "engine/shared/Biquad.h"
#include "engine/shared/FastMath.h"
#include "engine/shared/FirstOrderFilter.h"
#include "engine/tape/TapeParameters.h"

namespace larchmere
{
class PlaybackChain
{
public:
    template <typename Sample>
    struct State
    {
        FirstOrderState<Sample> deEmphasis, shelf, lowPass110, highPass5;
        BiquadState<Sample> highPass, bump1, bump2, gapLoss;
    };

    // The fixed 110 Hz split and the 5 Hz high-pass at the model's rate.
    void prepare (double sampleRate) noexcept;

    // Designs the equalisation for the tape's current values; a gap-loss
    // override above 0 replaces the tape type's corner.
    void setParameters (const TapeParameters::Values& values, double gapLossOverride, double sampleRate) noexcept;

    template <typename Sample>
    Sample process (State<Sample>& state, Sample z) const noexcept
    {
        z = processFirstOrder (deEmphasis, state.deEmphasis, z);
        z = processBiquad (highPass, state.highPass, z);
        z = processBiquad (bump1, state.bump1, z);
        z = processBiquad (bump2, state.bump2, z);
        z = processBiquad (gapLoss, state.gapLoss, z);
        z = processFirstOrder (shelf, state.shelf, z);

        const Sample lows = processFirstOrder (lowPass110, state.lowPass110, z);
        const Sample shapedLows = fastmath::tanh (kLowShape * lows) * (1.0 / kLowShape);
        const Sample bent = fastmath::tanh (kSlope * (shapedLows - lows + z + kBias));
        return processFirstOrder (highPass5, state.highPass5, (bent - biasResponse) * outputScale);
    }

    static constexpr double kSlope = 0.4;
    static constexpr double kBias = 0.01;
    static constexpr double kLowShape = 0.9;

private:
    double outputScale = 1.0; // undoes the saturation's slope
    double biasResponse = fastmath::tanh (kSlope * kBias);
    FirstOrderCoefficients deEmphasis, shelf, lowPass110, highPass5;
    BiquadCoefficients highPass, bump1, bump2, gapLoss;
};
} // namespace larchmere
