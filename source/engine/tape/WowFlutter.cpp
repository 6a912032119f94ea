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
    motion = {};
    motion.randomState = kRandomSeed;
}

void WowFlutter::setSpeed (double newSpeed) noexcept
{
    // Called for every sample of a parameter glide; the speed rarely moves.
    if (juce::exactlyEqual (newSpeed, speed))
        return;
    speed = newSpeed;
    const double fs = sampleRate;
    for (int i = 0; i < kComponents; ++i)
    {
        rates.phaseIncrements[i] = kTwoPi * kFrequencies[i] * speed / fs;
        rates.samplesPerDepth[i] = kAmplitudes[i] / (kTwoPi * speed * kFrequencies[i]) * fs;
        rates.rotationCos[i] = std::cos (rates.phaseIncrements[i]);
        rates.rotationSin[i] = std::sin (rates.phaseIncrements[i]);
    }
    rates.driftPhaseIncrement = speed / (kDriftSeconds * fs);
    rates.driftSamplesPerDepth = (kDriftSeconds / speed) * kDriftDepth / kPi * fs;
    rates.driftRotationCos = std::cos (kPi * rates.driftPhaseIncrement);
    rates.driftRotationSin = std::sin (kPi * rates.driftPhaseIncrement);
}

void WowFlutter::resyncPhasors (Motion& m) noexcept
{
    for (int i = 0; i < kComponents; ++i)
    {
        m.sines[i] = std::sin (m.phases[i]);
        m.cosines[i] = std::cos (m.phases[i]);
    }
    m.driftCos = std::cos (kPi * m.driftPhase);
    m.driftSin = std::sin (kPi * m.driftPhase);
    m.samplesUntilResync = kResyncInterval;
    m.phasorsCurrent = true;
}

// drand48: a 48-bit linear congruential generator, uniform in [-1, 1).
double WowFlutter::nextRandom (Motion& m) noexcept
{
    m.randomState = (m.randomState * kRandomMultiplier + kRandomIncrement) & kRandomMask;
    const auto bits = static_cast<double> (m.randomState >> 16);
    return bits * (1.0 / 4294967296.0) * 2.0 - 1.0;
}

double WowFlutter::offsetSamples (double depth) noexcept
{
    return offsetSamples (motion, rates, depth);
}

void WowFlutter::advance() noexcept
{
    advance (motion, rates);
}

inline double WowFlutter::offsetSamples (Motion& m, const Rates& r, double depth) noexcept
{
    if (! m.phasorsCurrent)
        resyncPhasors (m);
    m.askedThisSample = true;

    double samples = 0.0;
    for (int i = 0; i < kComponents; ++i)
        samples += m.sines[i] * depth * r.samplesPerDepth[i];

    const double blend = 0.5 - 0.5 * m.driftCos;
    const double drift = m.previousRandom + (m.nextRandomValue - m.previousRandom) * blend;
    return samples + drift * depth * r.driftSamplesPerDepth;
}

inline void WowFlutter::advance (Motion& m, const Rates& r) noexcept
{
    for (int i = 0; i < kComponents; ++i)
    {
        m.phases[i] += r.phaseIncrements[i];
        if (m.phases[i] >= kTwoPi)
            m.phases[i] -= kTwoPi;
    }

    bool driftWrapped = false;
    m.driftPhase += r.driftPhaseIncrement;
    if (m.driftPhase >= 1.0)
    {
        m.driftPhase -= 1.0;
        m.previousRandom = m.nextRandomValue;
        m.nextRandomValue = nextRandom (m);
        driftWrapped = true; // the drift's cosine starts again from 1
    }

    // The phasors follow only while someone reads them; otherwise they are
    // set from the phases at the next read.
    if (m.phasorsCurrent && m.askedThisSample && ! driftWrapped && --m.samplesUntilResync > 0)
        rotatePhasors (m, r);
    else
        m.phasorsCurrent = false;
    m.askedThisSample = false;
}

void WowFlutter::process (const double* depths, int count, double* offsets) noexcept
{
    auto m = motion;
    const auto r = rates;
    for (int i = 0; i < count; ++i)
    {
        offsets[i] = depths[i] > 0.0 ? offsetSamples (m, r, depths[i]) : 0.0;
        advance (m, r);
    }
    motion = m;
}

inline void WowFlutter::rotatePhasors (Motion& m, const Rates& r) noexcept
{
    for (int i = 0; i < kComponents; ++i)
    {
        const double s = m.sines[i] * r.rotationCos[i] + m.cosines[i] * r.rotationSin[i];
        m.cosines[i] = m.cosines[i] * r.rotationCos[i] - m.sines[i] * r.rotationSin[i];
        m.sines[i] = s;
    }
    const double s = m.driftSin * r.driftRotationCos + m.driftCos * r.driftRotationSin;
    m.driftCos = m.driftCos * r.driftRotationCos - m.driftSin * r.driftRotationSin;
    m.driftSin = s;
}
} // namespace larchmere
