#include "engine/echo/Ducker.h"

#include "engine/shared/EngineConstants.h"
#include "engine/shared/EngineSpec.h"

#include <algorithm>
#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kAttackSeconds = 0.006;
constexpr double kReleaseSeconds = 0.28;
constexpr float kRangeDb = 20.0f;
constexpr float kMaxCut = 0.875f;
constexpr float kLevelFloorDb = -120.0f;
} // namespace

void Ducker::prepare (const EngineSpec& spec) noexcept
{
    attack = float (std::exp (-1.0 / (kAttackSeconds * spec.sampleRate)));
    release = float (std::exp (-1.0 / (kReleaseSeconds * spec.sampleRate)));
    reset();
}

void Ducker::reset() noexcept
{
    envelope = 0.0f;
    amount = 0.0f;
}

float Ducker::process (float wetGain, float inputPeak) noexcept
{
    if (thresholdDb >= kDuckOffAboveDb)
    {
        amount = 0.0f;
        return wetGain;
    }

    const auto k = inputPeak > envelope ? attack : release;
    envelope = (1.0f - k) * inputPeak + k * envelope;
    const auto levelDb = envelope > 0.0f ? std::max (20.0f * std::log10 (envelope), kLevelFloorDb) : kLevelFloorDb;
    amount = std::clamp ((levelDb - thresholdDb) / kRangeDb, 0.0f, 1.0f);
    return wetGain * (1.0f - kMaxCut * amount);
}
} // namespace larchmere
