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
    double samplesPerDepth[kComponents], rotationCos[kComponents], rotationSin[kComponents];
    for (int i = 0; i < kComponents; ++i)
    {
        rates.phaseIncrements[i] = kTwoPi * kFrequencies[i] * speed / fs;
        samplesPerDepth[i] = kAmplitudes[i] / (kTwoPi * speed * kFrequencies[i]) * fs;
        rotationCos[i] = std::cos (rates.phaseIncrements[i]);
        rotationSin[i] = std::sin (rates.phaseIncrements[i]);
    }
    rates.driftPhaseIncrement = speed / (kDriftSeconds * fs);
    const double driftSamplesPerDepth = (kDriftSeconds / speed) * kDriftDepth / kPi * fs;
    rates.samplesPerDepth[0] = Pair { samplesPerDepth[0], samplesPerDepth[1] };
    rates.samplesPerDepth[1] = Pair { samplesPerDepth[2], driftSamplesPerDepth };
    rates.rotationCos[0] = Pair { rotationCos[0], rotationCos[1] };
    rates.rotationCos[1] = Pair { rotationCos[2], std::cos (kPi * rates.driftPhaseIncrement) };
    rates.rotationSin[0] = Pair { rotationSin[0], rotationSin[1] };
    rates.rotationSin[1] = Pair { rotationSin[2], std::sin (kPi * rates.driftPhaseIncrement) };
}

void WowFlutter::resyncPhasors (Motion& m) noexcept
{
    const double driftAngle = kPi * m.driftPhase;
    m.sines[0] = Pair { std::sin (m.phases[0]), std::sin (m.phases[1]) };
    m.sines[1] = Pair { std::sin (m.phases[2]), std::sin (driftAngle) };
    m.cosines[0] = Pair { std::cos (m.phases[0]), std::cos (m.phases[1]) };
    m.cosines[1] = Pair { std::cos (m.phases[2]), std::cos (driftAngle) };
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
    return phasorOffset (m, r, depth);
}

inline double WowFlutter::phasorOffset (Motion& m, const Rates& r, double depth) noexcept
{
    m.askedThisSample = true;

    // Each lane's part of the offset, the drift's last.
    alignas (16) double parts[2 * kPhasorPairs];
    for (int k = 0; k < kPhasorPairs; ++k)
        (m.sines[k] * depth * r.samplesPerDepth[k]).store_aligned (parts + 2 * k);
    double samples = 0.0;
    for (int i = 0; i < kComponents; ++i)
        samples += parts[i];

    alignas (16) double cosines[2];
    m.cosines[1].store_aligned (cosines);
    const double blend = 0.5 - 0.5 * cosines[1];
    const double drift = m.previousRandom + (m.nextRandomValue - m.previousRandom) * blend;
    alignas (16) double driftRate[2];
    r.samplesPerDepth[1].store_aligned (driftRate);
    return samples + drift * depth * driftRate[1];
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
    for (int i = 0; i < count;)
    {
        // Setting the phasors from their phases calls the library's sine and
        // cosine: here, outside followPhasors' loop, which then needs no
        // call and keeps the phasors in registers.
        if (depths[i] > 0.0 && ! m.phasorsCurrent)
            resyncPhasors (m);
        i = followPhasors (m, rates, depths, offsets, i, count);
    }
    motion = m;
}

// Samples from `from` on, as process gives them, up to the first one after
// it whose offset needs the phasors set again; returns where it stopped.
// The loop runs on copies that no call and no pointer reaches, so that the
// stores to offsets cannot send them to memory and back.
inline int WowFlutter::followPhasors (Motion& motion,
                                      const Rates& rates,
                                      const double* depths,
                                      double* offsets,
                                      int from,
                                      int count) noexcept
{
    auto m = motion;
    const auto r = rates;
    int i = from;
    for (; i < count; ++i)
    {
        const bool asked = depths[i] > 0.0;
        if (asked && ! m.phasorsCurrent)
            break; // never the first: process has just set them
        offsets[i] = asked ? phasorOffset (m, r, depths[i]) : 0.0;
        advance (m, r);
    }
    motion = m;
    return i;
}

inline void WowFlutter::rotatePhasors (Motion& m, const Rates& r) noexcept
{
    for (int k = 0; k < kPhasorPairs; ++k)
    {
        const Pair s = m.sines[k] * r.rotationCos[k] + m.cosines[k] * r.rotationSin[k];
        m.cosines[k] = m.cosines[k] * r.rotationCos[k] - m.sines[k] * r.rotationSin[k];
        m.sines[k] = s;
    }
}
} // namespace larchmere
