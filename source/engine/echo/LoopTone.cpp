#include "engine/echo/LoopTone.h"

#include "engine/shared/EngineConstants.h"
#include "engine/shared/EngineSpec.h"
#include "engine/shared/Glide.h"

#include <algorithm>
#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kGlideSeconds = 0.03;
constexpr Glide kGlide { Glide::Scale::linear, 0.0001f };

// The low-pass sweeps 1.8 kHz .. 12 kHz, the high-pass 220 .. 45 Hz.
constexpr double kLowPassBaseHz = 1800.0;
constexpr double kLowPassRange = 20.0 / 3.0;
constexpr double kHighPassBaseHz = 220.0;
constexpr double kHighPassRange = 9.0 / 44.0;
} // namespace

void LoopTone::prepare (const EngineSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    applyCurrent();
    reset();
}

void LoopTone::reset() noexcept
{
    lowPass.reset();
    highPass.reset();
}

void LoopTone::skipToTarget() noexcept
{
    current = target;
    if (! juce::exactlyEqual (current, applied))
        applyCurrent();
}

void LoopTone::glide (int numSamples) noexcept
{
    // A fraction n / (tau fs) of the remaining way per sub-block, capped at
    // the whole way: the first-order form of the time constant's
    // 1 - e^(-n / (tau fs)) (Glide::fractionPerStep). It differs from that by
    // under 1.5 % of a step at the engine's 32-sample sub-blocks; the tone's glide has
    // always been shaped by this one, and keeping it keeps the tone
    // automation of existing sessions sounding as it did.
    kGlide.step (current, target, std::min (1.0, double (numSamples) / (kGlideSeconds * sampleRate)));
    if (! juce::exactlyEqual (current, applied))
        applyCurrent();
}

void LoopTone::applyCurrent() noexcept
{
    applied = current;
    const auto t = double (applied);
    const auto lowPassHz = std::min (kMaxCornerRatio * sampleRate, kLowPassBaseHz * std::pow (kLowPassRange, t));
    const auto highPassHz = kHighPassBaseHz * std::pow (kHighPassRange, t);
    lowPass.setLowPass (lowPassHz, kButterworthQ, sampleRate);
    highPass.setHighPass (highPassHz, kButterworthQ, sampleRate);
    // A Butterworth low-pass delays low frequencies by sqrt(2) / (2π fc).
    compensation = std::sqrt (2.0) / (kTwoPi * lowPassHz) * sampleRate;
}
} // namespace larchmere
