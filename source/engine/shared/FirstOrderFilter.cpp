/*
 * Designs first-order filters by the bilinear transform, s becoming 2 fs (1 - z^-1) / (1 + z^-1),
 * with each set divided through so that a0 is 1. The functions keep no state; processFirstOrder
 * applies the set they return. Only the shelf prewarps its corner.
 */
#include "engine/shared/FirstOrderFilter.h"

#include "engine/shared/Decibels.h"
#include "engine/shared/EngineConstants.h"

#include <algorithm>
#include <cmath>

namespace larchmere
{
namespace
{
// The tangent in the shelf design blows up at half the sample rate and turns negative above it,
// which would push the pole outside the unit circle.
constexpr double kMaxShelfRatio = 0.49;
} // namespace

FirstOrderCoefficients FirstOrderCoefficients::makeLowPass (double tau, double sampleRate) noexcept
{
    const double p = 2.0 * sampleRate * tau;
    return { 1.0 / (1.0 + p), 1.0 / (1.0 + p), (1.0 - p) / (1.0 + p) };
}

FirstOrderCoefficients FirstOrderCoefficients::makeHighPass (double frequency, double sampleRate) noexcept
{
    const double w = kTwoPi * frequency;
    const double t = 2.0 * sampleRate + w;
    return { 2.0 * sampleRate / t, -2.0 * sampleRate / t, (w - 2.0 * sampleRate) / t };
}

FirstOrderCoefficients
FirstOrderCoefficients::makeHighShelf (double frequency, double gainDb, double sampleRate) noexcept
{
    const double g = decibels::toGain (gainDb);
    const double twoFs = 2.0 * sampleRate;
    // The root of g centres the slope, so a 6 dB shelf gives 3 dB at its corner.
    const double t =
        twoFs * std::tan (kPi * std::min (frequency, kMaxShelfRatio * sampleRate) / sampleRate) * std::sqrt (g);
    return { (twoFs * g + t) / (t + twoFs), (t - twoFs * g) / (t + twoFs), (t - twoFs) / (t + twoFs) };
}

FirstOrderCoefficients FirstOrderCoefficients::makeEmphasis (double tau, double ratio, double sampleRate) noexcept
{
    const double p = 2.0 * sampleRate * tau;
    const double q = p / ratio;
    return { (1.0 + p) / (1.0 + q), (1.0 - p) / (1.0 + q), (1.0 - q) / (1.0 + q) };
}

FirstOrderCoefficients FirstOrderCoefficients::makeDeEmphasis (double tau, double ratio, double sampleRate) noexcept
{
    const double p = 2.0 * sampleRate * tau;
    const double q = p / ratio;
    return { (1.0 + q) / (1.0 + p), (1.0 - q) / (1.0 + p), (1.0 - p) / (1.0 + p) };
}
} // namespace larchmere
