#pragma once

// Ducking of the echoes under the input: an envelope follows the input's peak
// (6 ms attack, 280 ms release); above the threshold the wet gain falls by
// up to 18 dB (to 1/8) over the next 20 dB of level. A threshold at 0 dB
// turns it off.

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

    // One sample on: the wet gain scaled for the input's peak.
    float process (float wetGain, float inputPeak) noexcept;

    // How far the echoes are ducked now, 0..1.
    float getAmount() const noexcept { return amount; }

private:
    float thresholdDb = 0.0f;
    float envelope = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    float amount = 0.0f;
};
} // namespace larchmere
