/*
 * Counts consecutive quiet samples; process reports when the count passes the limit, but only
 * reset turns idle on.
 */
#include "engine/echo/IdleDetector.h"

#include <cmath>

namespace larchmere
{
void IdleDetector::prepare (const EngineSpec& spec) noexcept
{
    idleAfterSamples = int (std::round (kIdleAfterSeconds * spec.sampleRate));
    reset();
}

void IdleDetector::reset() noexcept
{
    idle = true;
    silentSamples = 0;
}

bool IdleDetector::process (int n, bool delayOff, float tapePeak) noexcept
{
    if (delayOff && tapePeak < kSilenceThreshold)
    {
        silentSamples += n;
        // Strictly greater: at 48 kHz the limit is 120000, so of 32-sample sub-blocks the 3751st
        // returns true.
        return silentSamples > idleAfterSamples;
    }
    silentSamples = 0;
    idle = false;
    return false;
}
} // namespace larchmere
