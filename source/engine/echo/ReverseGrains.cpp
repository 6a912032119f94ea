/*
 * Sizes or clears both channels' recordings and restarts the shared grain cycle with them.
 */
#include "engine/echo/ReverseGrains.h"

#include "engine/shared/EngineConstants.h"

namespace larchmere
{
void ReverseGrains::prepare (const EngineSpec& spec)
{
    for (auto& recording : recordings)
        recording.prepare (echoLoopLength (spec.sampleRate));
    rewind();
}

void ReverseGrains::reset() noexcept
{
    for (auto& recording : recordings)
        recording.reset();
    restartCycle();
}

void ReverseGrains::rewind() noexcept
{
    for (auto& recording : recordings)
        recording.rewind();
    restartCycle();
}

void ReverseGrains::restartCycle() noexcept
{
    phase = 0.0;
    // Matches phase zero: the first grain starts silent, the second at full weight.
    window = 0.0f;
}
} // namespace larchmere
