#pragma once

// What the tape records: the signal's lows are bent by a soft saturation
// (the low-passed part goes through a tanh and the difference is added to
// the full band, with a small bias whose static offset is removed again), then
// pre-emphasised before they drive the hysteresis. Written once over the
// sample type: one channel as double, or both channels in SIMD lanes.

#include "engine/shared/FastMath.h"
#include "engine/shared/FirstOrderFilter.h"

namespace larchmere
{
class RecordChain
{
public:
    template <typename Sample>
    struct State
    {
        FirstOrderState<Sample> lowPass140, preEmphasis;
    };

    // The fixed 140 Hz split at the model's rate.
    void prepare (double sampleRate) noexcept;

    // inputGain scales into the saturation (its slope is undone after it);
    // tau is the emphasis time constant.
    void setParameters (float inputGain, double tau, double sampleRate) noexcept;

    template <typename Sample>
    Sample process (State<Sample>& state, Sample x) const noexcept
    {
        const Sample g = x * gain;
        const Sample lows = processFirstOrder (lowPass140, state.lowPass140, g);
        const Sample bent = fastmath::tanh (kSlope * (g + fastmath::tanh (lows) - lows + kBias));
        return processFirstOrder (preEmphasis, state.preEmphasis, (bent - biasResponse) * outputScale);
    }

    static constexpr double kSlope = 0.7;
    static constexpr double kBias = 0.006;
    static constexpr double kEmphasisRatio = 10.0;

private:
    double gain = 1.0;
    double outputScale = 1.0; // undoes the saturation's slope and the input gain
    // The response to the bias alone, with the same tanh as the signal, so
    // that silence gives exactly 0.
    double biasResponse = fastmath::tanh (kSlope * kBias);
    FirstOrderCoefficients lowPass140, preEmphasis;
};
} // namespace larchmere
