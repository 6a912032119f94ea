#pragma once

// Ducking of the echoes under the input: an envelope follows the input's peak
// (6 ms attack, 280 ms release); above the threshold the wet gain falls by
// up to 18 dB (to 1/8) over the next 20 dB of level. A threshold at 0 dB
// turns it off.

#include "engine/shared/Decibels.h"
#include "engine/shared/EngineConstants.h"
#include "engine/shared/InstructionSet.h"

#include <algorithm>
#include <cmath>

namespace larchmere
{
struct EngineSpec;

class Ducker
{
public:
    void prepare (const EngineSpec& spec) noexcept;

    // Forgets the envelope.
    void reset() noexcept;

    void setThreshold (float decibels) noexcept { thresholdDb = decibels; }

    // One sample on: the wet gain scaled for the input's peak. Inline, so the
    // echo's mixing loop keeps its own build.
    LARCHMERE_KERNEL inline float process (float wetGain, float inputPeak) noexcept
    {
        if (thresholdDb >= kDuckOffAboveDb)
        {
            amount = 0.0f;
            return wetGain;
        }

        const auto k = inputPeak > envelope ? attack : release;
        envelope = (1.0f - k) * inputPeak + k * envelope;
        const auto levelDb = envelope > 0.0f ? std::max (decibels::fromGain (envelope), kLevelFloorDb) : kLevelFloorDb;
        amount = std::clamp ((levelDb - thresholdDb) / kRangeDb, 0.0f, 1.0f);
        return wetGain * (1.0f - kMaxCut * amount);
    }

    // How far the echoes are ducked now, 0..1.
    float getAmount() const noexcept { return amount; }

private:
    static constexpr float kRangeDb = 20.0f;
    static constexpr float kMaxCut = 0.875f;
    static constexpr float kLevelFloorDb = -120.0f;

    float thresholdDb = 0.0f;
    float envelope = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    float amount = 0.0f;
};
} // namespace larchmere
