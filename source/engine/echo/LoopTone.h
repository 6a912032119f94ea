#pragma once

// The tone of the echo loop: one setting 0..1 sweeps a Butterworth low-pass
// from 1.8 kHz to 12 kHz and a Butterworth high-pass from 220 Hz down to
// 45 Hz together, so a dark setting is also thin, as on a worn machine. The
// setting glides (30 ms) and the filters are redesigned only when it moved.
// A low-pass delays the lows; the heads read that much earlier
// (getCompensationSamples) so a dark echo stays on the beat.

#include "engine/shared/Biquad.h"
#include "engine/shared/InstructionSet.h"
#include "engine/shared/Lanes.h"

namespace larchmere
{
struct EngineSpec;

class LoopTone
{
public:
    // Designs both filters for the current setting and forgets their states.
    void prepare (const EngineSpec& spec) noexcept;

    // Forgets the filter states; the setting stays.
    void reset() noexcept;

    void setTarget (float tone) noexcept { target = tone; }

    // Jumps the setting to its target.
    void skipToTarget() noexcept;

    // Moves the setting on by numSamples; call once per sub-block.
    void glide (int numSamples) noexcept;

    // Both channels at once, in the lanes of one register.
    LARCHMERE_KERNEL inline fastmath::Double2 processPair (fastmath::Double2 x) noexcept
    {
        return highPass.processPair (lowPass.processPair (x));
    }

    double getCompensationSamples() const noexcept { return compensation; }

private:
    void applyCurrent() noexcept;

    double sampleRate = 48000.0;
    float current = 1.0f;
    float target = 1.0f;
    float applied = 1.0f;
    double compensation = 0.0;
    Biquad lowPass;
    Biquad highPass;
};
} // namespace larchmere
