#pragma once

// Tells the echo when it may stop: once the delay is off and the tape has
// stayed below -120 dBFS for 2.5 s, nothing audible is left on it, and the
// engine clears itself and passes the dry signal through at almost no cost
// until the delay is switched on again.

#include "engine/shared/EngineSpec.h"

namespace larchmere
{
class IdleDetector
{
public:
    static constexpr double kIdleAfterSeconds = 2.5;
    static constexpr float kSilenceThreshold = 1.0e-6f;

    void prepare (const EngineSpec& spec) noexcept;

    // Idle from here on: the engine has just been cleared.
    void reset() noexcept;

    bool isIdle() const noexcept { return idle; }

    // After each processed sub-block of n samples: whether the delay was off
    // across it and the loudest tape sample. True when the tape has been
    // silent long enough that the engine should clear itself (and call
    // reset); any sub-block with the delay on or sound on the tape ends the
    // idle state and the silence count.
    bool process (int n, bool delayOff, float tapePeak) noexcept;

private:
    bool idle = true;
    int silentSamples = 0;
    int idleAfterSamples = 0;
};
} // namespace larchmere
