/*
 * Prepares what the record chain's processing reads: the low split from the sample rate, the gain
 * and pre-emphasis from the current settings. Both steps write the double set first and end by
 * copying it to the lanes, which must not lag behind.
 */
#include "engine/tape/RecordChain.h"

namespace larchmere
{
namespace
{
// The 140 Hz split, as the time constant of a one-pole low-pass.
constexpr double kLowPass140Tau = 0.0011368210220849668;

using Lanes = fastmath::Double2;
} // namespace

void RecordChain::prepare (const EngineSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    coefficients.single.biasResponse = biasResponse;
    coefficients.single.lowPass140 =
        FirstOrderTaps<double>::from (FirstOrderCoefficients::makeLowPass (kLowPass140Tau, sampleRate));
    updateLanes();
}

void RecordChain::setParameters (float inputGain, double tau) noexcept
{
    coefficients.single.gain = inputGain;
    // Undoes both gains at once: with an input gain of 2, about 1 / 0.7 / 2 = 0.714. The input
    // gain must not be 0, or the scale becomes infinite.
    coefficients.single.outputScale = 1.0 / kSaturation.restingSlope() / inputGain;
    coefficients.single.preEmphasis =
        FirstOrderTaps<double>::from (FirstOrderCoefficients::makeEmphasis (tau, kEmphasisRatio, sampleRate));
    updateLanes();
}

void RecordChain::updateLanes() noexcept
{
    coefficients.lanes.gain = Lanes (coefficients.single.gain);
    coefficients.lanes.outputScale = Lanes (coefficients.single.outputScale);
    coefficients.lanes.biasResponse = Lanes (coefficients.single.biasResponse);
    coefficients.lanes.lowPass140 = FirstOrderTaps<Lanes>::from (coefficients.single.lowPass140);
    coefficients.lanes.preEmphasis = FirstOrderTaps<Lanes>::from (coefficients.single.preEmphasis);
}
} // namespace larchmere
