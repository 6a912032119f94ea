#pragma once

// What the playback head returns: de-emphasis, the head bumps, the gap-loss
// low-pass and a shelf, a second soft saturation of the lows and a 5 Hz
// high-pass that removes what is left of DC (the bias, any remanence).
// Written once over the sample type: one channel as double, or both channels
// in SIMD lanes; the coefficients are kept in both forms, so the lanes never
// duplicate a double.

#include "engine/shared/EngineSpec.h"
#include "engine/shared/FastMath.h"
#include "engine/tape/ChainCoefficients.h"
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

    // Keeps the model's rate and designs the fixed 110 Hz split and the 5 Hz
    // high-pass at it; setParameters designs the rest at this rate, so it
    // follows prepare.
    void prepare (const EngineSpec& spec) noexcept;

    // Designs the equalisation for the tape's current values; a gap-loss
    // override above 0 replaces the tape type's corner.
    void setParameters (const TapeParameters::Values& values, double gapLossOverride) noexcept;

    template <typename Sample>
    Sample process (State<Sample>& state, Sample z) const noexcept
    {
        const auto& c = coefficients.template get<Sample>();
        z = processFirstOrder (c.deEmphasis, state.deEmphasis, z);
        z = processBiquad (c.highPass, state.highPass, z);
        z = processBiquad (c.bump1, state.bump1, z);
        z = processBiquad (c.bump2, state.bump2, z);
        z = processBiquad (c.gapLoss, state.gapLoss, z);
        z = processFirstOrder (c.shelf, state.shelf, z);

        const Sample lows = processFirstOrder (c.lowPass110, state.lowPass110, z);
        const Sample shapedLows = fastmath::tanh (kLowShape * lows) * (1.0 / kLowShape);
        const Sample bent = fastmath::tanh (kSlope * (shapedLows - lows + z + kBias));
        return processFirstOrder (c.highPass5, state.highPass5, (bent - c.biasResponse) * c.outputScale);
    }

    static constexpr double kSlope = 0.4;
    static constexpr double kBias = 0.01;
    static constexpr double kLowShape = 0.9;

private:
    template <typename Sample>
    struct Coefficients
    {
        Sample outputScale = Sample (1.0); // undoes the saturation's slope
        Sample biasResponse = Sample (0.0);
        FirstOrderTaps<Sample> deEmphasis, shelf, lowPass110, highPass5;
        BiquadTaps<Sample> highPass, bump1, bump2, gapLoss;
    };

    // Copies the double set into the lanes.
    void updateLanes() noexcept;

    double sampleRate = EngineSpec {}.sampleRate;
    PerSampleType<Coefficients> coefficients;
};
} // namespace larchmere
