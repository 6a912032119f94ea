/*
 * Designs the playback chain's filter taps and output scaling ahead of the audio, whose processing
 * only reads them. One step sets what depends on the rate and the saturation curve alone, the
 * other what follows the tape's current values. Each design is made once in double and then copied
 * to the lanes, so both forms run the same filters. The filters' states stay with the caller, so a
 * redesign between samples keeps their memory.
 */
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

using Lanes = fastmath::Double2;
} // namespace

void PlaybackChain::prepare (const EngineSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    // With slope 0.4 and bias 0.01, silence leaves the curve as tanh (0.004), about 0.004, which
    // is subtracted before the scaling.
    coefficients.single.biasResponse = kSaturation.restingOutput();
    // The slope at rest is about 0.4, so this comes to about 2.5.
    coefficients.single.outputScale = 1.0 / kSaturation.restingSlope();
    coefficients.single.lowPass110 =
        FirstOrderTaps<double>::from (FirstOrderCoefficients::makeLowPass (kLowPass110Tau, sampleRate));
    coefficients.single.highPass5 =
        FirstOrderTaps<double>::from (FirstOrderCoefficients::makeHighPass (kDcBlockHz, sampleRate));
    updateLanes();
}

void PlaybackChain::setParameters (const TapeParameters::Values& values, double gapLossOverride) noexcept
{
    const double fs = sampleRate;
    coefficients.single.deEmphasis = FirstOrderTaps<double>::from (
        FirstOrderCoefficients::makeDeEmphasis (values.tau, RecordChain::kEmphasisRatio, fs));
    coefficients.single.highPass =
        BiquadTaps<double>::from (BiquadCoefficients::makeHighPass (values.highPassFrequency, kHeadHighPassQ, fs));
    coefficients.single.bump1 = BiquadTaps<double>::from (
        BiquadCoefficients::makePeaking (values.bump1Frequency, values.bump1Q, values.bump1Gain, fs));
    coefficients.single.bump2 = BiquadTaps<double>::from (
        BiquadCoefficients::makePeaking (values.bump2Frequency, kBump2Q, values.bump2Gain, fs));
    // Zero or a negative override means none.
    const double gapLossHz = gapLossOverride > 0.0 ? gapLossOverride : values.gapLossFrequency;
    // The cap binds an override too, holding the corner to a fixed share of the sample rate.
    coefficients.single.gapLoss = BiquadTaps<double>::from (
        BiquadCoefficients::makeLowPass (std::min (kMaxCornerRatio * fs, gapLossHz), kGapLossQ, fs));
    coefficients.single.shelf = FirstOrderTaps<double>::from (
        FirstOrderCoefficients::makeHighShelf (values.shelfFrequency, values.shelfGain, fs));
    // Without this the lanes would keep the previous taps while the double form had the new ones.
    updateLanes();
}

// Copies the whole set whichever part changed, so a coefficient added to the set needs its line
// here.
void PlaybackChain::updateLanes() noexcept
{
    coefficients.lanes.outputScale = Lanes (coefficients.single.outputScale);
    coefficients.lanes.biasResponse = Lanes (coefficients.single.biasResponse);
    coefficients.lanes.deEmphasis = FirstOrderTaps<Lanes>::from (coefficients.single.deEmphasis);
    coefficients.lanes.shelf = FirstOrderTaps<Lanes>::from (coefficients.single.shelf);
    coefficients.lanes.lowPass110 = FirstOrderTaps<Lanes>::from (coefficients.single.lowPass110);
    coefficients.lanes.highPass5 = FirstOrderTaps<Lanes>::from (coefficients.single.highPass5);
    coefficients.lanes.highPass = BiquadTaps<Lanes>::from (coefficients.single.highPass);
    coefficients.lanes.bump1 = BiquadTaps<Lanes>::from (coefficients.single.bump1);
    coefficients.lanes.bump2 = BiquadTaps<Lanes>::from (coefficients.single.bump2);
    coefficients.lanes.gapLoss = BiquadTaps<Lanes>::from (coefficients.single.gapLoss);
}
} // namespace larchmere
