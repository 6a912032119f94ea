#include "engine/tape/TapeParameters.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace larchmere
{
namespace
{
// Tape types: one row per type, interpolated by set.
constexpr int kNumTapeTypes = 4;
constexpr double kMaxTapeType = kNumTapeTypes - 1;
constexpr std::array<TapeParameters::Values, kNumTapeTypes> kTapeTypes { {
    // tau, level, bump1 f, gain, Q, high-pass f, bump2 f, gain, gap loss f, speed, wow scale, c, shelf f, gain
    { 0.00012, 4.0, 55.0, 3.0, 1.2, 28.0, 110.0, -1.0, 13500.0, 0.8, 2.0, 0.62, 10000.0, 0.0 },
    { 0.00007, 7.0, 18.0, 3.0, 0.8, 7.0, 90.0, -1.0, 11500.0, 0.5, 1.4, 0.6, 10000.0, 0.0 },
    { 0.00005, 10.0, 30.0, 3.0, 0.9, 10.0, 180.0, -0.3, 60000.0, 1.0, 1.0, 0.64, 10000.0, 0.0 },
    { 0.000025, 12.0, 55.0, 2.9, 0.8, 16.0, 200.0, 0.0, 70000.0, 2.0, 0.8, 0.95, 9000.0, 6.5 },
} };

constexpr double kGlideSeconds = 0.025;
constexpr double kLogSnap = 0.0001;
constexpr double kGainSnap = 0.0001;
constexpr double kShapeSnap = 0.00001;
constexpr double kSpeedSnap = 0.000001;
constexpr double kWowDepthSnap = 1e-9;

constexpr double kDriveRangeDb = 30.0;
constexpr double kDriveMinDb = -12.0;
constexpr double kWowDepthPerScale = 0.015;

double interpolateGeometric (double a, double b, double f) noexcept
{
    return a * std::pow (b / a, f);
}

double interpolateLinear (double a, double b, double f) noexcept
{
    return a + (b - a) * f;
}

// Moves a value a fraction of the way to its target on a log scale.
// Returns whether it is still moving.
bool glideGeometric (double& value, double target, double coefficient) noexcept
{
    if (juce::exactlyEqual (value, target))
        return false;
    value *= std::pow (target / value, coefficient);
    if (std::abs (std::log (value / target)) <= kLogSnap)
        value = target;
    return ! juce::exactlyEqual (value, target);
}

bool glideLinear (double& value, double target, double coefficient, double snap) noexcept
{
    if (juce::exactlyEqual (value, target))
        return false;
    value += (target - value) * coefficient;
    if (std::abs (value - target) <= snap)
        value = target;
    return ! juce::exactlyEqual (value, target);
}

bool sameGlidingValues (const TapeParameters::Values& a, const TapeParameters::Values& b) noexcept
{
    using V = TapeParameters::Values;
    // Every field but the wow scale, which never glides.
    constexpr double V::*fields[] = { &V::tau,
                                      &V::level,
                                      &V::bump1Frequency,
                                      &V::bump1Gain,
                                      &V::bump1Q,
                                      &V::highPassFrequency,
                                      &V::bump2Frequency,
                                      &V::bump2Gain,
                                      &V::gapLossFrequency,
                                      &V::speed,
                                      &V::hysteresisC,
                                      &V::shelfFrequency,
                                      &V::shelfGain,
                                      &V::driveDb,
                                      &V::wowDepth,
                                      &V::amount };
    for (auto field : fields)
        if (! juce::exactlyEqual (a.*field, b.*field))
            return false;
    return true;
}
} // namespace

void TapeParameters::prepare (double sampleRate) noexcept
{
    glideCoefficient = 1.0 - std::exp (-1.0 / (kGlideSeconds * sampleRate));
}

void TapeParameters::set (float tapeType, float drive, float wow, float amount, bool noRamp) noexcept
{
    const double type = std::clamp (static_cast<double> (tapeType), 0.0, kMaxTapeType);
    const int row = std::min (static_cast<int> (std::floor (type)), kNumTapeTypes - 2);
    const double f = type - row;
    const auto& a = kTapeTypes[(size_t)row];
    const auto& b = kTapeTypes[(size_t)row + 1];

    target.tau = interpolateGeometric (a.tau, b.tau, f);
    target.level = interpolateLinear (a.level, b.level, f);
    target.bump1Frequency = interpolateGeometric (a.bump1Frequency, b.bump1Frequency, f);
    target.bump1Gain = interpolateLinear (a.bump1Gain, b.bump1Gain, f);
    target.bump1Q = interpolateLinear (a.bump1Q, b.bump1Q, f);
    target.highPassFrequency = interpolateGeometric (a.highPassFrequency, b.highPassFrequency, f);
    target.bump2Frequency = interpolateGeometric (a.bump2Frequency, b.bump2Frequency, f);
    target.bump2Gain = interpolateLinear (a.bump2Gain, b.bump2Gain, f);
    target.gapLossFrequency = interpolateGeometric (a.gapLossFrequency, b.gapLossFrequency, f);
    target.speed = interpolateGeometric (a.speed, b.speed, f);
    target.wowScale = interpolateLinear (a.wowScale, b.wowScale, f);
    target.hysteresisC = interpolateLinear (a.hysteresisC, b.hysteresisC, f);
    target.shelfFrequency = interpolateGeometric (a.shelfFrequency, b.shelfFrequency, f);
    target.shelfGain = interpolateLinear (a.shelfGain, b.shelfGain, f);

    target.driveDb = std::clamp (static_cast<double> (drive), 0.0, 1.0) * kDriveRangeDb + kDriveMinDb;
    const double wowAmount = std::clamp (static_cast<double> (wow), 0.0, 1.0);
    target.wowDepth = wowAmount * wowAmount * kWowDepthPerScale * target.wowScale;
    target.amount = std::clamp (static_cast<double> (amount), 0.0, 1.0);

    // The wow scale only shapes the wow depth target; it never glides.
    current.wowScale = target.wowScale;

    if (noRamp)
    {
        current = target;
        glidePending = false;
    }
    else if (! sameGlidingValues (current, target))
    {
        // Hosts resend unchanged values every block; only a real change may
        // start the per-sample redesign of a glide.
        glidePending = true;
    }
}

void TapeParameters::glideStep() noexcept
{
    const double g = glideCoefficient;
    bool moving = false;
    moving |= glideGeometric (current.tau, target.tau, g);
    moving |= glideGeometric (current.bump1Frequency, target.bump1Frequency, g);
    moving |= glideGeometric (current.highPassFrequency, target.highPassFrequency, g);
    moving |= glideGeometric (current.bump2Frequency, target.bump2Frequency, g);
    moving |= glideGeometric (current.gapLossFrequency, target.gapLossFrequency, g);
    moving |= glideGeometric (current.shelfFrequency, target.shelfFrequency, g);
    moving |= glideLinear (current.level, target.level, g, kGainSnap);
    moving |= glideLinear (current.bump1Gain, target.bump1Gain, g, kGainSnap);
    moving |= glideLinear (current.bump2Gain, target.bump2Gain, g, kGainSnap);
    moving |= glideLinear (current.shelfGain, target.shelfGain, g, kGainSnap);
    moving |= glideLinear (current.driveDb, target.driveDb, g, kGainSnap);
    moving |= glideLinear (current.amount, target.amount, g, kGainSnap);
    moving |= glideLinear (current.bump1Q, target.bump1Q, g, kShapeSnap);
    moving |= glideLinear (current.hysteresisC, target.hysteresisC, g, kShapeSnap);
    moving |= glideLinear (current.speed, target.speed, g, kSpeedSnap);
    moving |= glideLinear (current.wowDepth, target.wowDepth, g, kWowDepthSnap);
    glidePending = moving;
}
} // namespace larchmere
