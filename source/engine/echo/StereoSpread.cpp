/*
 * Sets the per-sample smoothing of the loudness trackers and clears them, with or without the
 * wobble phase.
 */
#include "engine/echo/StereoSpread.h"

#include "engine/shared/EngineSpec.h"
#include "engine/shared/Glide.h"

#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kPowerSeconds = 1.5;
} // namespace

void StereoSpread::prepare (const EngineSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    powerCoefficient = float (Glide::fractionPerStep (kPowerSeconds, sampleRate));
    rewind();
}

void StereoSpread::rewind() noexcept
{
    driftPhase = 0.0;
    reset();
}

void StereoSpread::reset() noexcept
{
    // At zero power spread() leaves the mid gain at 1 until new echoes arrive.
    midPower = 0.0f;
    stereoPower = 0.0f;
}
} // namespace larchmere
