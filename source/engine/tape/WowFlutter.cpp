/*
 * Turns a speed wobble into a delay offset in samples, summing three sines and a drift that eases
 * between random values. prepare comes first and setSpeed after it, because prepare clears the
 * speed and setSpeed derives increments, depths and rotations from the sample rate. Then
 * offsetSamples reads the present sample and advance moves to the next, which process does in
 * pairs. The phases are the reference; the sines and cosines are a cache, valid while
 * phasorsCurrent is set.
 */
#include "engine/tape/WowFlutter.h"

#include "engine/shared/EngineConstants.h"
#include "engine/shared/EngineSpec.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace larchmere
{
namespace
{

constexpr double kFrequencies[] = { 0.55, 4.3, 9.7 };
constexpr double kAmplitudes[] = { 0.45, 0.3, 0.15 };
constexpr double kDriftSeconds = 1.3;
constexpr double kDriftDepth = 0.35;
constexpr unsigned long long kRandomSeed = 31390;
constexpr unsigned long long kRandomMultiplier = 25214903917ULL;
constexpr unsigned long long kRandomIncrement = 11;
constexpr unsigned long long kRandomMask = (1ULL << 48) - 1;

// Samples between two resets of the phasors from their phases: each rotation
// rounds by about 1e-16, so the error stays below 1e-13.
constexpr int kResyncInterval = 256;
} // namespace

void WowFlutter::prepare (const EngineSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    speed = 0.0; // designs the rotations again at the next setSpeed
    rewind();
}

void WowFlutter::rewind() noexcept
{
    for (auto& phase : phases)
        phase = 0.0;
    driftPhase = 0.0;
    previousRandom = 0.0;
    nextRandomValue = 0.0;
    randomState = kRandomSeed;
    phasorsCurrent = false;
    askedThisSample = false;
}

void WowFlutter::setSpeed (double newSpeed) noexcept
{
    // Called for every sample of a parameter glide; the speed rarely moves.
    if (juce::exactlyEqual (newSpeed, speed))
        return;
    // The phases are left alone, so a speed change bends the wobble's rate without a jump in the
    // offset.
    speed = newSpeed;
    const double fs = sampleRate;
    for (int i = 0; i < kComponents; ++i)
    {
        phaseIncrements[i] = kTwoPi * kFrequencies[i] * speed / fs;
        // A sine of peak D seconds changes the speed by D times its angular rate, so dividing by
        // that rate turns a deviation into a delay. At 96 kHz and speed 1 the 0.55 Hz sine gets
        // 0.45 / 3.456 * 96000, about 12500 samples, or 12.5 at depth 0.001.
        samplesPerDepth[i] = kAmplitudes[i] / (kTwoPi * speed * kFrequencies[i]) * fs;
        rotationCos[i] = std::cos (phaseIncrements[i]);
        rotationSin[i] = std::sin (phaseIncrements[i]);
    }
    driftPhaseIncrement = speed / (kDriftSeconds * fs);
    // The easing is steepest halfway, at pi / 2 times the step. The largest step, from -1 to 1,
    // therefore deviates the speed by kDriftDepth times the depth.
    driftSamplesPerDepth = (kDriftSeconds / speed) * kDriftDepth / kPi * fs;
    driftRotationCos = std::cos (kPi * driftPhaseIncrement);
    driftRotationSin = std::sin (kPi * driftPhaseIncrement);
}

void WowFlutter::resyncPhasors() noexcept
{
    for (int i = 0; i < kComponents; ++i)
    {
        sines[i] = std::sin (phases[i]);
        cosines[i] = std::cos (phases[i]);
    }
    driftCos = std::cos (kPi * driftPhase);
    driftSin = std::sin (kPi * driftPhase);
    samplesUntilResync = kResyncInterval;
    phasorsCurrent = true;
}

// drand48: a 48-bit linear congruential generator, uniform in [-1, 1).
double WowFlutter::nextRandom() noexcept
{
    // Unsigned overflow wraps at 2^64, which leaves the low 48 bits kept by the mask correct.
    randomState = (randomState * kRandomMultiplier + kRandomIncrement) & kRandomMask;
    const auto bits = static_cast<double> (randomState >> 16);
    return bits * (1.0 / 4294967296.0) * 2.0 - 1.0;
}

double WowFlutter::offsetSamples (double depth) noexcept
{
    if (! phasorsCurrent)
        resyncPhasors();
    askedThisSample = true;

    double samples = 0.0;
    for (int i = 0; i < kComponents; ++i)
        samples += sines[i] * depth * samplesPerDepth[i];

    const double blend = 0.5 - 0.5 * driftCos;
    const double drift = previousRandom + (nextRandomValue - previousRandom) * blend;
    return samples + drift * depth * driftSamplesPerDepth;
}

void WowFlutter::advance() noexcept
{
    for (int i = 0; i < kComponents; ++i)
    {
        phases[i] += phaseIncrements[i];
        if (phases[i] >= kTwoPi)
            phases[i] -= kTwoPi;
    }

    bool driftWrapped = false;
    driftPhase += driftPhaseIncrement;
    if (driftPhase >= 1.0)
    {
        driftPhase -= 1.0;
        // The old target becomes the new start, so the offset stays continuous across the wrap.
        // Both are 0 after a rewind, which keeps the drift at 0 for its first period.
        previousRandom = nextRandomValue;
        nextRandomValue = nextRandom();
        driftWrapped = true; // the drift's cosine starts again from 1
    }

    // The phasors follow only while someone reads them; otherwise they are
    // set from the phases at the next read.
    if (phasorsCurrent && askedThisSample && ! driftWrapped && --samplesUntilResync > 0)
        rotatePhasors();
    else
        phasorsCurrent = false;
    askedThisSample = false;
}

void WowFlutter::process (const double* depths, int count, double* offsets) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        offsets[i] = depths[i] > 0.0 ? offsetSamples (depths[i]) : 0.0;
        advance();
    }
}

void WowFlutter::rotatePhasors() noexcept
{
    for (int i = 0; i < kComponents; ++i)
    {
        // Held in a local because the cosine line below still needs the old sine.
        const double s = sines[i] * rotationCos[i] + cosines[i] * rotationSin[i];
        cosines[i] = cosines[i] * rotationCos[i] - sines[i] * rotationSin[i];
        sines[i] = s;
    }
    const double s = driftSin * driftRotationCos + driftCos * driftRotationSin;
    driftCos = driftCos * driftRotationCos - driftSin * driftRotationSin;
    driftSin = s;
}
} // namespace larchmere
