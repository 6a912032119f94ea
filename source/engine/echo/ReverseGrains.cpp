#include "engine/echo/ReverseGrains.h"

#include "engine/shared/EngineConstants.h"
#include "engine/shared/FastMath.h"

#include <algorithm>
#include <cmath>

namespace larchmere
{
namespace
{
// Keeps the nearest grain read clear of the samples being written.
constexpr double kReadMarginSamples = 4.0;
} // namespace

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
    window = 0.0f;
}

float ReverseGrains::addGrains (int channel, int offset, double delay, float sum) const noexcept
{
    const auto& recording = recordings[size_t (channel)];
    auto second = phase + 0.5;
    if (second >= 1.0)
        second -= 1.0;
    const auto first = sum + window * recording.read (offset, 2.0 * phase * delay + kReadMarginSamples);
    return first + (1.0f - window) * recording.read (offset, 2.0 * second * delay + kReadMarginSamples);
}

void ReverseGrains::advancePhase (double delay) noexcept
{
    phase += 1.0 / std::max (delay, 1.0);
    if (phase >= 1.0)
        phase -= std::floor (phase);
    const auto sine = fastmath::sin (kPi * phase);
    window = float (sine * sine);
}
} // namespace larchmere
