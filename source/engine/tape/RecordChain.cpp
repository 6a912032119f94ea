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
    single.biasResponse = biasResponse;
    single.lowPass140 = FirstOrderTaps<double>::from (FirstOrderCoefficients::makeLowPass (kLowPass140Tau, sampleRate));
    updateLanes();
}

void RecordChain::setParameters (float inputGain, double tau) noexcept
{
    single.gain = inputGain;
    single.outputScale = 1.0 / (kSlope * (1.0 - biasResponse * biasResponse)) / inputGain;
    single.preEmphasis =
        FirstOrderTaps<double>::from (FirstOrderCoefficients::makeEmphasis (tau, kEmphasisRatio, sampleRate));
    updateLanes();
}

void RecordChain::updateLanes() noexcept
{
    lanes.gain = Lanes (single.gain);
    lanes.outputScale = Lanes (single.outputScale);
    lanes.biasResponse = Lanes (single.biasResponse);
    lanes.lowPass140 = FirstOrderTaps<Lanes>::from (single.lowPass140);
    lanes.preEmphasis = FirstOrderTaps<Lanes>::from (single.preEmphasis);
}
} // namespace larchmere
