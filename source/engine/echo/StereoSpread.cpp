#include "engine/echo/StereoSpread.h"

#include "engine/shared/EngineSpec.h"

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
    powerCoefficient = float (1.0 - std::exp (-1.0 / (kPowerSeconds * sampleRate)));
    rewind();
}

void StereoSpread::rewind() noexcept
{
    driftPhase = 0.0;
    reset();
}

void StereoSpread::reset() noexcept
{
    midPower = 0.0f;
    stereoPower = 0.0f;
}
} // namespace larchmere
