/*
 * Glides two corner frequencies and two fade amounts towards targets taken from the last set call.
 * Unless told not to ramp, set only stores the targets; update then moves everything by one
 * sub-block and redesigns the filters that moved. Filtering reads the results, so update must come
 * first.
 */
#include "engine/echo/CutFilter.h"

#include "engine/shared/Glide.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kGlideSeconds = 0.03;
constexpr double kEngageSeconds = 0.02;
constexpr Glide kGlide { Glide::Scale::logarithmic, 0.001 };
} // namespace

void CutFilter::prepare (const EngineSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    // This redesigns nothing, so the forced update must follow it.
    rewind();
    update (0, true);
}

void CutFilter::set (float lowHz, float highHz, bool noRamp) noexcept
{
    lowTarget = std::clamp (lowHz, kLowCutMinHz, kLowCutMaxHz);
    highTarget = std::clamp (highHz, kHighCutMinHz, kHighCutMaxHz);

    if (noRamp)
    {
        lowCurrent = lowTarget;
        highCurrent = highTarget;
        lowEngage = lowEngageTarget();
        highEngage = highEngageTarget();
        update (0, true);
    }
}

float CutFilter::lowEngageTarget() const noexcept
{
    // Judged by the target, so a cut raised from its off position fades in while its corner is
    // still gliding.
    return lowTarget > kLowCutOffAtOrBelowHz ? 1.0f : 0.0f;
}

float CutFilter::highEngageTarget() const noexcept
{
    return highTarget < kHighCutOffAtOrAboveHz ? 1.0f : 0.0f;
}

// Engaging starts at once; disengaging waits until the frequency has reached
// the edge of the band, so only an already transparent filter is faded out.
void CutFilter::moveEngage (float& engage, float target, float step, bool frequencySettled) noexcept
{
    if (engage < target)
        engage = std::min (engage + step, target);
    else if (engage > target && frequencySettled)
        engage = std::max (engage - step, target);
}

void CutFilter::update (int numSamples, bool force) noexcept
{
    // Exponential on a log scale, a sub-block at a time.
    const double fraction = Glide::fractionPerStep (kGlideSeconds, sampleRate, numSamples);
    const bool lowMoved = kGlide.step (lowCurrent, lowTarget, fraction);
    const bool highMoved = kGlide.step (highCurrent, highTarget, fraction);

    // At 48 kHz a full fade takes 960 samples, so 64 samples add about 0.067 and the fade needs
    // about 15 calls.
    const auto step = static_cast<float> (numSamples / (kEngageSeconds * sampleRate));
    // The glides run first, so a corner that lands in this call can start fading out in the same
    // call.
    moveEngage (lowEngage, lowEngageTarget(), step, juce::exactlyEqual (lowCurrent, lowTarget));
    moveEngage (highEngage, highEngageTarget(), step, juce::exactlyEqual (highCurrent, highTarget));

    if (lowMoved || force)
        lowCut.setHighPass (lowCurrent, kButterworthQ, sampleRate);
    // Only the designed corner is limited by the sample rate; highCurrent still reaches its
    // target, which the fade-out waits for.
    if (highMoved || force)
        highCut.setLowPass (std::min (kMaxCornerRatio * sampleRate, static_cast<double> (highCurrent)),
                            kButterworthQ,
                            sampleRate);
}

void CutFilter::rewind() noexcept
{
    lowCurrent = lowTarget;
    highCurrent = highTarget;
    lowEngage = lowEngageTarget();
    highEngage = highEngageTarget();
    reset();
}

void CutFilter::reset() noexcept
{
    lowCut.reset();
    highCut.reset();
}
} // namespace larchmere
