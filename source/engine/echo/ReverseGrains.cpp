#include "engine/echo/ReverseGrains.h"

#include "engine/shared/EngineConstants.h"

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
    phase = 0.0;
}

void ReverseGrains::rewind() noexcept
{
    for (auto& recording : recordings)
        recording.rewind();
    phase = 0.0;
}

float ReverseGrains::addGrains (int channel, int offset, double delay, float sum) const noexcept
{
    const auto& recording = recordings[size_t (channel)];
    auto result = sum;
    for (const auto grainOffset : { 0.0, 0.5 })
    {
        auto g = phase + grainOffset;
        if (g >= 1.0)
            g -= 1.0;
        const auto sine = std::sin (kPi * g);
        const auto window = float (sine * sine);
        result += window * recording.read (offset, 2.0 * g * delay + kReadMarginSamples);
    }
    return result;
}

void ReverseGrains::advancePhase (double delay) noexcept
{
    phase += 1.0 / std::max (delay, 1.0);
    if (phase >= 1.0)
        phase -= std::floor (phase);
}
} // namespace larchmere
