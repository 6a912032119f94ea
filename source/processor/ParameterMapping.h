#pragma once

// How the knobs drive the echo. Once per block the processor's parameters,
// read through their value pointers, become the engine's settings (delay
// time in free or synced form, tone, tape, feedback, width, cut filters,
// mode, heads, ducking) and the targets of the ramps the processor runs
// around the engine (echo on, mix, output level, bypass). The mix law turns
// the mix and the on ramp into the dry and wet gains the engine mixes with.

#include "engine/echo/TapeDelayEngine.h"
#include "processor/PlayheadInfo.h"
#include "state/ParameterIds.h"

#include <atomic>
#include <cmath>

namespace larchmere
{
class ParameterMapping
{
public:
    // A parameter as the audio path reads it. A faulty host may send a value
    // that is not a number; it reads as the parameter's default, so it can
    // neither silence the output nor reach a conversion to an index.
    struct Parameter
    {
        const std::atomic<float>* value = nullptr;
        float fallback = 0.0f;

        // Values only need to be whole floats, not ordered with anything
        // else, so the audio thread reads them with the cheapest atomic load.
        float read() const noexcept
        {
            const auto v = value->load (std::memory_order_relaxed);
            return std::isfinite (v) ? v : fallback;
        }
    };

    // Where the processor's ramps head, in their own units: echo on and
    // bypass active as 0 or 1, the mix as 0..1, the output level as a gain.
    struct RampTargets
    {
        float echoOn = 0.0f;
        float mix = 0.0f;
        float outputGain = 0.0f;
        float active = 0.0f;
    };

    // Looks up every parameter the mapping reads, once, with `find` (an ID
    // to a Parameter), so the audio thread never searches by name.
    template <typename Find>
    void resolve (const Find& find) noexcept
    {
        namespace id = ParameterIds;
        auto& p = parameters;
        p.delayOn = find (id::delayOn);
        p.delayTime = find (id::delayTime);
        p.delayNote = find (id::delayNote);
        p.delaySync = find (id::delaySync);
        p.delayFeedback = find (id::delayFeedback);
        p.delayWowFlutter = find (id::delayWowFlutter);
        p.delaySaturation = find (id::delaySaturation);
        p.delayTone = find (id::delayTone);
        p.delayMix = find (id::delayMix);
        p.delayWidth = find (id::delayWidth);
        p.delayLowCut = find (id::delayLowCut);
        p.delayHighCut = find (id::delayHighCut);
        p.delayMode = find (id::delayMode);
        p.delayHeads = find (id::delayHeads);
        p.delayDuck = find (id::delayDuck);
        p.outputGain = find (id::outputGain);
        p.masterBypass = find (id::masterBypass);
    }

    // Sets the engine's targets from the current values and returns the
    // ramps' targets. With `noRamp` the engine's own ramps jump to their
    // targets, as the caller's should. The host's tempo sets synced times.
    RampTargets apply (const PlayheadInfo& info, bool noRamp, TapeDelayEngine& engine) const noexcept;

    // Whether the IN button is on, as the engine's ducking display needs it.
    bool isEchoOn() const noexcept { return parameters.delayOn.read() >= 0.5f; }

    // The mix law: the wet rises to full by 50 %, then the dry falls, so the
    // middle of the knob has both at unity. With the echo off (`on` 0) the
    // dry stays at unity.
    static float wetGain (float mix) noexcept { return mix < 0.5f ? 2.0f * mix : 1.0f; }
    static float dryGain (float mix, float on) noexcept
    {
        const auto law = mix <= 0.5f ? 1.0f : 2.0f * (1.0f - mix);
        return 1.0f + on * (law - 1.0f);
    }

private:
    struct Parameters
    {
        Parameter delayOn;
        Parameter delayTime;
        Parameter delayNote;
        Parameter delaySync;
        Parameter delayFeedback;
        Parameter delayWowFlutter;
        Parameter delaySaturation;
        Parameter delayTone;
        Parameter delayMix;
        Parameter delayWidth;
        Parameter delayLowCut;
        Parameter delayHighCut;
        Parameter delayMode;
        Parameter delayHeads;
        Parameter delayDuck;
        Parameter outputGain;
        Parameter masterBypass;
    };

    Parameters parameters;
};
} // namespace larchmere
