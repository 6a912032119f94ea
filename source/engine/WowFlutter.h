#pragma once

// The tape's speed wobble as a delay offset: three sines (0.55, 4.3 and
// 9.7 Hz at the reference speed, deepest at the slowest) for wow and
// flutter, plus a slow drift that eases between random targets every 1.3 s.
// The random targets come from a seeded drand48 sequence, so a reset replays
// the same wobble. Shared by both channels, so the stereo image never
// wobbles apart.

namespace larchmere
{
class WowFlutter
{
public:
    void prepare (double sampleRate) noexcept;

    // Zeroes the phases and restarts the random drift from its seed.
    void reset() noexcept;

    // The tape speed scales every rate (and so, inversely, the depths).
    void setSpeed (double speed) noexcept;

    // The delay offset (samples) at the current phases, for a depth (the
    // peak speed deviation as a fraction).
    double offsetSamples (double depth) const noexcept;

    // One sample on.
    void advance() noexcept;

private:
    double nextRandom() noexcept;

    double sampleRate = 96000.0;
    double phaseIncrements[3] = {};
    double samplesPerDepth[3] = {};
    double driftPhaseIncrement = 0.0;
    double driftSamplesPerDepth = 0.0;
    double phases[3] = {};
    double driftPhase = 0.0;
    double previousRandom = 0.0;
    double nextRandomValue = 0.0;
    unsigned long long randomState = 0;
};
} // namespace larchmere
