#include "engine/tape/PlaybackChain.h"

#include "engine/tape/RecordChain.h"

#include <algorithm>

namespace larchmere
{
namespace
{
// The 110 Hz split, as the time constant of a one-pole low-pass.
constexpr double kLowPass110Tau = 0.0014468631190172304;
constexpr double kDcBlockHz = 5.0;
constexpr double kBump2Q = 1.4;
constexpr double kGapLossQ = 0.55;
} // namespace

void PlaybackChain::prepare (double sampleRate) noexcept
{
    lowPass110 = FirstOrderCoefficients::makeLowPass (kLowPass110Tau, sampleRate);
    highPass5 = FirstOrderCoefficients::makeHighPass (kDcBlockHz, sampleRate);
    outputScale = 1.0 / (kSlope * (1.0 - biasResponse * biasResponse));
}

void PlaybackChain::setParameters (const TapeParameters::Values& values,
                                   double gapLossOverride,
                                   double sampleRate) noexcept
{
    const double fs = sampleRate;
    deEmphasis = FirstOrderCoefficients::makeDeEmphasis (values.tau, RecordChain::kEmphasisRatio, fs);
    highPass = BiquadCoefficients::makeHighPass (values.highPassFrequency, kHeadHighPassQ, fs);
    bump1 = BiquadCoefficients::makePeaking (values.bump1Frequency, values.bump1Q, values.bump1Gain, fs);
    bump2 = BiquadCoefficients::makePeaking (values.bump2Frequency, kBump2Q, values.bump2Gain, fs);
    const double gapLossHz = gapLossOverride > 0.0 ? gapLossOverride : values.gapLossFrequency;
    gapLoss = BiquadCoefficients::makeLowPass (std::min (kMaxCornerRatio * fs, gapLossHz), kGapLossQ, fs);
    shelf = FirstOrderCoefficients::makeHighShelf (values.shelfFrequency, values.shelfGain, fs);
}
} // namespace larchmere
