/*
 * Turns a speed wobble into a delay offset by integrating the speed deviation over time. prepare
 * must run before setSpeed, which reads the sample rate to derive the phase steps and depths.
 * After that offsetSamples only reads the phases, and advance moves them one sample on.
 */
#include "engine/WowFlutter.h"

#include "engine/FastMath.h"

#include <juce_core/juce_core.h>

namespace larchmere
{
namespace
{
constexpr double kPi = juce::MathConstants<double>::pi;
constexpr double kTwoPi = juce::MathConstants<double>::twoPi;

constexpr double kFrequencies[3] = { 0.55, 4.3, 9.7 };
constexpr double kAmplitudes[3] = { 0.45, 0.3, 0.15 };
constexpr double kDriftSeconds = 1.3;
constexpr double kDriftDepth = 0.35;
constexpr unsigned long long kRandomSeed = 31390;
constexpr unsigned long long kRandomMultiplier = 25214903917ULL;
constexpr unsigned long long kRandomIncrement = 11;
constexpr unsigned long long kRandomMask = (1ULL << 48) - 1;
} // namespace

void WowFlutter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void WowFlutter::reset() noexcept
{
    for (auto& phase : phases)
        phase = 0.0;
    driftPhase = 0.0;
    previousRandom = 0.0;
    nextRandomValue = 0.0;
    randomState = kRandomSeed;
}

void WowFlutter::setSpeed (double speed) noexcept
{
    const double fs = sampleRate;
    for (int i = 0; i < 3; ++i)
    {
        phaseIncrements[i] = kTwoPi * kFrequencies[i] * speed / fs;
        // Integrating a speed sine divides its peak by its angular rate, so slow sines swing
        // furthest. At speed 1 and 96 kHz the 0.55 Hz sine gives 0.45 / 3.456 x 96000, about 12500
        // samples per unit of depth. The speed must not be 0.
        samplesPerDepth[i] = kAmplitudes[i] / (kTwoPi * speed * kFrequencies[i]) * fs;
    }
    driftPhaseIncrement = speed / (kDriftSeconds * fs);
    driftSamplesPerDepth = (kDriftSeconds / speed) * kDriftDepth / kPi * fs;
}

// drand48: a 48-bit linear congruential generator, uniform in [-1, 1).
double WowFlutter::nextRandom() noexcept
{
    // The product may wrap at 64 bits without harm, since the mask keeps only the low 48.
    randomState = (randomState * kRandomMultiplier + kRandomIncrement) & kRandomMask;
    const auto bits = static_cast<double> (randomState >> 16);
    return bits * (1.0 / 4294967296.0) * 2.0 - 1.0;
}

double WowFlutter::offsetSamples (double depth) const noexcept
{
    double samples = 0.0;
    for (int i = 0; i < 3; ++i)
        samples += fastmath::sin (phases[i]) * depth * samplesPerDepth[i];

    const double blend = 0.5 - 0.5 * fastmath::cos (kPi * driftPhase);
    const double drift = previousRandom + (nextRandomValue - previousRandom) * blend;
    return samples + drift * depth * driftSamplesPerDepth;
}

void WowFlutter::advance() noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        phases[i] += phaseIncrements[i];
        if (phases[i] >= kTwoPi)
            phases[i] -= kTwoPi;
    }

    driftPhase += driftPhaseIncrement;
    if (driftPhase >= 1.0)
    {
        driftPhase -= 1.0;
        // The old target becomes the new start just as the blend falls from 1 to 0, so the drift
        // stays continuous.
        previousRandom = nextRandomValue;
        nextRandomValue = nextRandom();
    }
}
} // namespace larchmere
