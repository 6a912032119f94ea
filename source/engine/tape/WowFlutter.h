#pragma once

// The tape's speed wobble as a delay offset: three sines (0.55, 4.3 and
// 9.7 Hz at the reference speed, deepest at the slowest) for wow and
// flutter, plus a slow drift that eases between random targets every 1.3 s.
// The random targets come from a seeded drand48 sequence, so a rewind replays
// the same wobble. Shared by both channels, so the stereo image never
// wobbles apart.
//
// The sines come from rotating phasors, a few multiplications per sample
// instead of a sine each. The phases are still counted as before and every
// few hundred samples each phasor is set again from its phase, so the
// rounding of the rotation never builds up (it stays below 1e-13 of the
// depth).

#include "engine/shared/Lanes.h"

namespace larchmere
{
struct EngineSpec;

// It holds no audio, so it has nothing to reset, only phases to rewind.
class WowFlutter
{
public:
    void prepare (const EngineSpec& spec) noexcept;

    // Zeroes the phases and restarts the random drift from its seed.
    void rewind() noexcept;

    // The tape speed scales every rate (and so, inversely, the depths).
    void setSpeed (double speed) noexcept;

    // The delay offset (samples) at the current phases, for a depth (the
    // peak speed deviation as a fraction).
    double offsetSamples (double depth) noexcept;

    // One sample on.
    void advance() noexcept;

    // count samples: offsets[i] is offsetSamples (depths[i]), or 0 where that
    // depth is 0 or less, and each sample moves the wobble one on. The same
    // values as asking and advancing sample by sample, without a call for
    // each.
    void process (const double* depths, int count, double* offsets) noexcept;

private:
    static constexpr int kComponents = 3;

    // The three components' phasors and the drift's go in the lanes of two
    // pairs, the components' first: four rotations in two registers' worth of
    // operations, each lane rounding as a plain double would.
    static constexpr int kPhasorPairs = 2;
    using Pair = fastmath::Double2;

    // What setSpeed designs.
    struct Rates
    {
        double phaseIncrements[kComponents] = {};
        double driftPhaseIncrement = 0.0;
        // Offset samples per unit depth, in the phasors' lanes.
        Pair samplesPerDepth[kPhasorPairs] = { fastmath::splat (0.0), fastmath::splat (0.0) };
        // The rotations that advance the phasors by one sample.
        Pair rotationCos[kPhasorPairs] = { fastmath::splat (0.0), Pair { 0.0, 1.0 } };
        Pair rotationSin[kPhasorPairs] = { fastmath::splat (0.0), fastmath::splat (0.0) };
    };

    // What moves from sample to sample. process works on a copy in locals:
    // a store to its output might alias a member, so member state would go
    // back to memory after every sample.
    struct Motion
    {
        double phases[kComponents] = {};
        double driftPhase = 0.0;
        double previousRandom = 0.0;
        double nextRandomValue = 0.0;
        unsigned long long randomState = 0;
        // sin and cos of each phase, and of pi x the drift phase, in the
        // lanes Rates says.
        Pair sines[kPhasorPairs] = { fastmath::splat (0.0), fastmath::splat (0.0) };
        Pair cosines[kPhasorPairs] = { fastmath::splat (0.0), Pair { 0.0, 1.0 } };
        int samplesUntilResync = 0;
        bool phasorsCurrent = false; // false while nobody asks for the offset
        bool askedThisSample = false;
    };

    static double nextRandom (Motion& motion) noexcept;
    static void resyncPhasors (Motion& motion) noexcept;
    static void rotatePhasors (Motion& motion, const Rates& rates) noexcept;
    static double offsetSamples (Motion& motion, const Rates& rates, double depth) noexcept;
    // offsetSamples once the phasors are current.
    static double phasorOffset (Motion& motion, const Rates& rates, double depth) noexcept;
    static int followPhasors (Motion& motion,
                              const Rates& rates,
                              const double* depths,
                              double* offsets,
                              int from,
                              int count) noexcept;
    static void advance (Motion& motion, const Rates& rates) noexcept;

    double sampleRate = 96000.0;
    double speed = 0.0;
    Rates rates;
    Motion motion;
};
} // namespace larchmere
