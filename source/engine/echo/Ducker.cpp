/*
 * Turns the attack and release times into the share of the old envelope kept per sample, then
 * clears the envelope. A threshold already set survives both calls.
 */
#include "engine/echo/Ducker.h"

#include "engine/shared/EngineSpec.h"
#include "engine/shared/Glide.h"

#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kAttackSeconds = 0.006;
constexpr double kReleaseSeconds = 0.28;
} // namespace

void Ducker::prepare (const EngineSpec& spec) noexcept
{
    attack = float (Glide::decayPerStep (kAttackSeconds, spec.sampleRate));
    release = float (Glide::decayPerStep (kReleaseSeconds, spec.sampleRate));
    reset();
}

void Ducker::reset() noexcept
{
    envelope = 0.0f;
    amount = 0.0f;
}
} // namespace larchmere
