#pragma once

namespace larchmere
{
// Turns the TIME knob, or a note value at the host tempo, into a delay time.
// Kept apart from the processor so the musical arithmetic can be checked on
// its own; the engine's own limits are applied by the caller.

class DelayTimeMapping
{
public:
    static constexpr double kMinBpm = 20.0;
    static constexpr double kMaxBpm = 999.0;
    static constexpr double kMaxSyncedSeconds = 2.0;
    static constexpr double kMinDelaySeconds = 0.02;
    static constexpr double kMaxDelaySeconds = 2.0;

    // Free time from the knob position 0..9 (exponential between scale points).
    static double freeSeconds (float knobPosition) noexcept;

    // Synced time of a "delayNote" choice at a tempo, capped to 2 s.
    static double syncedSeconds (float noteChoice, double bpm) noexcept;

    // The delay the engine is asked for, in samples, within 20 ms .. 2 s.
    static double engineDelaySamples (double seconds, double sampleRate) noexcept;
};
} // namespace larchmere
