/*
 * Blends the rows of the tape table into a set of target values and moves the current values
 * towards them. A call to set either copies the target at once or marks a glide as pending; the
 * caller then runs glideStep once per sample and redesigns its filters from the current values
 * until the flag clears. One table of member pointers drives both the change test and the glide,
 * so the two cover the same fields.
 */
#include "engine/tape/TapeParameters.h"

#include "engine/shared/EngineSpec.h"
#include "engine/shared/Glide.h"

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
// Rows fill Values by position, so the columns must keep the order of its fields. Drive, amount
// and wow depth are not part of a row; set works them out from the controls.
constexpr std::array<TapeParameters::Values, kNumTapeTypes> kTapeTypes { {
    // tau, level, bump1 f, gain, Q, high-pass f, bump2 f, gain, gap loss f, speed, wow scale, c, shelf f, gain
    { 0.00012, 4.0, 55.0, 3.0, 1.2, 28.0, 110.0, -1.0, 13500.0, 0.8, 2.0, 0.62, 10000.0, 0.0 },
    { 0.00007, 7.0, 18.0, 3.0, 0.8, 7.0, 90.0, -1.0, 11500.0, 0.5, 1.4, 0.6, 10000.0, 0.0 },
    { 0.00005, 10.0, 30.0, 3.0, 0.9, 10.0, 180.0, -0.3, 60000.0, 1.0, 1.0, 0.64, 10000.0, 0.0 },
    { 0.000025, 12.0, 55.0, 2.9, 0.8, 16.0, 200.0, 0.0, 70000.0, 2.0, 0.8, 0.95, 9000.0, 6.5 },
} };

constexpr double kGlideSeconds = 0.025;
constexpr Glide kLogGlide { Glide::Scale::logarithmic, 0.0001 };
constexpr Glide kGainGlide { Glide::Scale::linear, 0.0001 };
constexpr Glide kShapeGlide { Glide::Scale::linear, 0.00001 };
constexpr Glide kSpeedGlide { Glide::Scale::linear, 0.000001 };
constexpr Glide kWowDepthGlide { Glide::Scale::linear, 1e-9 };

constexpr double kDriveRangeDb = 30.0;
constexpr double kDriveMinDb = -12.0;
constexpr double kWowDepthPerScale = 0.015;

// Equal steps of f give equal ratios: from 0.5 to 1.0, halfway is about 0.707. Both ends must be
// above 0, which is why the gains, with their zeros and negative values, use the linear form.
double interpolateGeometric (double a, double b, double f) noexcept
{
    return a * std::pow (b / a, f);
}

double interpolateLinear (double a, double b, double f) noexcept
{
    return a + (b - a) * f;
}

using V = TapeParameters::Values;

// Every value that glides, with its rule: time constants and frequencies on
// a log scale, the rest linearly. The wow scale never glides.
struct GlidingField
{
    double V::*field;
    Glide glide;
};
// A field missing here would reach the current values only through a set with noRamp, since
// neither the comparison nor glideStep would see it. Speed is blended geometrically between tape
// types but glides linearly.
constexpr GlidingField kGlidingFields[] = {
    { &V::tau, kLogGlide },
    { &V::bump1Frequency, kLogGlide },
    { &V::highPassFrequency, kLogGlide },
    { &V::bump2Frequency, kLogGlide },
    { &V::gapLossFrequency, kLogGlide },
    { &V::shelfFrequency, kLogGlide },
    { &V::level, kGainGlide },
    { &V::bump1Gain, kGainGlide },
    { &V::bump2Gain, kGainGlide },
    { &V::shelfGain, kGainGlide },
    { &V::driveDb, kGainGlide },
    { &V::amount, kGainGlide },
    { &V::bump1Q, kShapeGlide },
    { &V::hysteresisC, kShapeGlide },
    { &V::speed, kSpeedGlide },
    { &V::wowDepth, kWowDepthGlide },
};

bool sameGlidingValues (const TapeParameters::Values& a, const TapeParameters::Values& b) noexcept
{
    for (const auto& f : kGlidingFields)
        if (! juce::exactlyEqual (a.*f.field, b.*f.field))
            return false;
    return true;
}
} // namespace

void TapeParameters::prepare (const EngineSpec& spec) noexcept
{
    // The fraction is per step and glideStep runs once per sample, so it has to be worked out
    // again when the rate changes.
    glideFraction = Glide::fractionPerStep (kGlideSeconds, spec.sampleRate);
}

void TapeParameters::set (float tapeType, float drive, float wow, float amount, bool noRamp) noexcept
{
    const double type = std::clamp (static_cast<double> (tapeType), 0.0, kMaxTapeType);
    // The row stops at the last but one so that row + 1 stays inside the table. Type 3 gives row 2
    // with f = 1, which lands on the last row, and type 1.5 gives row 1 with f = 0.5.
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

    // Drive 0, 0.5 and 1 give -12, 3 and 18 dB.
    target.driveDb = std::clamp (static_cast<double> (drive), 0.0, 1.0) * kDriveRangeDb + kDriveMinDb;
    const double wowAmount = std::clamp (static_cast<double> (wow), 0.0, 1.0);
    // Squaring gives finer control at small amounts: half wow on tape type 0 gives 0.25 * 0.015 *
    // 2.0 = 0.0075, a quarter of the full depth. The wow scale must already be blended at this
    // point.
    target.wowDepth = wowAmount * wowAmount * kWowDepthPerScale * target.wowScale;
    target.amount = std::clamp (static_cast<double> (amount), 0.0, 1.0);

    // The wow scale only shapes the wow depth target; it never glides.
    current.wowScale = target.wowScale;

    if (noRamp)
    {
        // Also ends a glide that was under way, as nothing is left to approach.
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
    bool moving = false;
    for (const auto& f : kGlidingFields)
    {
        f.glide.step (current.*f.field, target.*f.field, glideFraction);
        moving = moving || ! juce::exactlyEqual (current.*f.field, target.*f.field);
    }
    // The test is exact, so the flag clears only when every field has landed on its target; a
    // single field still short keeps the per-sample redesign going.
    glidePending = moving;
}
} // namespace larchmere
