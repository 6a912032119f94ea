/*
 * Stateless arithmetic in two steps: either the knob or a note at a tempo gives seconds, which
 * engineDelaySamples then limits and converts to samples.
 */
#include "engine/shared/DelayTimeMapping.h"

#include "engine/shared/EngineConstants.h"

#include <algorithm>
#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kSecondsPerMinute = 60.0;
constexpr double kMillisecondsPerSecond = 1000.0;
constexpr float kMaxKnobPosition = 9.0f;
} // namespace

double DelayTimeMapping::freeSeconds (float knobPosition) noexcept
{
    const auto position = std::clamp (knobPosition, 0.0f, kMaxKnobPosition);
    // Position 0.5 lies between 20 and 50 ms, giving 20 * 2.5^0.5, about 31.6 ms.
    return scaleValueAt (kDelayTimeScaleMs, double (position)) / kMillisecondsPerSecond;
}

double DelayTimeMapping::syncedSeconds (float noteChoice, double bpm) noexcept
{
    const auto lastNote = int (kDelayNoteQuarters.size()) - 1;
    // nearbyint rounds halves to even under the default rounding mode.
    const auto index = std::clamp (int (std::nearbyint (noteChoice)), 0, lastNote);
    // Keeps the divisor below at 20 or more, so a tempo of 0 cannot divide by zero.
    const auto tempo = std::clamp (bpm, kMinBpm, kMaxBpm);
    const auto seconds = kDelayNoteQuarters[size_t (index)] * kSecondsPerMinute / tempo;
    // Four quarters at 60 BPM last 4 s and are cut to 2.
    return std::min (seconds, kMaxSyncedSeconds);
}

double DelayTimeMapping::engineDelaySamples (double seconds, double sampleRate) noexcept
{
    return std::clamp (seconds, kMinDelaySeconds, kMaxDelaySeconds) * sampleRate;
}
} // namespace larchmere
