#include "engine/tape/RecordChain.h"

namespace larchmere
{
namespace
{
// The 140 Hz split, as the time constant of a one-pole low-pass.
constexpr double kLowPass140Tau = 0.0011368210220849668;
} // namespace

void RecordChain::prepare (double sampleRate) noexcept
{
    lowPass140 = FirstOrderCoefficients::makeLowPass (kLowPass140Tau, sampleRate);
}

void RecordChain::setParameters (float inputGain, double tau, double sampleRate) noexcept
{
    gain = inputGain;
    outputScale = 1.0 / (kSlope * (1.0 - biasResponse * biasResponse)) / inputGain;
    preEmphasis = FirstOrderCoefficients::makeEmphasis (tau, kEmphasisRatio, sampleRate);
}
} // namespace larchmere
