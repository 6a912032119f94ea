/*
 * Turns the current parameter values into engine settings and returns the targets for the
 * processor's own ramps. The processor calls it with noRamp set while preparing, then without it
 * once per block. ParameterMapping::resolve must have run first, because each read goes through a
 * pointer it fills in.
 */
#include "processor/ParameterMapping.h"

#include "engine/shared/DelayTimeMapping.h"
#include "engine/shared/EngineConstants.h"

namespace larchmere
{
namespace
{
constexpr float kPercent = 0.01f;
constexpr float kToneKnobToUnit = 0.1f;
// A feedback reading of 92 gives a loop gain of 0.9936 and 93 gives 1.0044, so unity is crossed
// between them.
constexpr float kMaxFeedback = 1.08f;
constexpr float kTapeType = 1.0f;
constexpr float kTapeAmount = 1.0f;
constexpr float kSilentGainDb = -100.0f;

// Rounds first, then limits, so the result is a valid index: with 3 choices, 2.6 rounds to 3 and
// comes back as 2.
int roundedChoice (float value, int numChoices) noexcept
{
    return juce::jlimit (0, numChoices - 1, int (std::nearbyint (value)));
}
} // namespace

ParameterMapping::RampTargets
ParameterMapping::apply (const PlayheadInfo& info, bool noRamp, TapeDelayEngine& engine) const noexcept
{
    const auto& p = parameters;

    // Both forms yield seconds, so the conversion to samples at the engine's rate is shared.
    const auto seconds = p.delaySync.read() >= 0.5f ? DelayTimeMapping::syncedSeconds (p.delayNote.read(), info.bpm)
                                                    : DelayTimeMapping::freeSeconds (p.delayTime.read());
    engine.setTargetDelaySamples (DelayTimeMapping::engineDelaySamples (seconds, engine.getSampleRate()));
    engine.setToneTarget (juce::jlimit (0.0f, 1.0f, p.delayTone.read() * kToneKnobToUnit));
    engine.getTapeMachine().setParameters (kTapeType,
                                           p.delaySaturation.read() * kPercent,
                                           p.delayWowFlutter.read() * kPercent,
                                           kTapeAmount,
                                           noRamp);
    // No clamp: the top of the knob drives the loop slightly above unity and
    // the soft clipper on the tape keeps it bounded.
    engine.setFeedbackTarget (p.delayFeedback.read() * kPercent * kMaxFeedback);
    engine.setWidthTarget (juce::jlimit (0.0f, 1.0f, p.delayWidth.read() * kPercent));
    engine.getCutFilter().set (juce::jlimit (CutFilter::kLowCutMinHz, CutFilter::kLowCutMaxHz, p.delayLowCut.read()),
                               juce::jlimit (CutFilter::kHighCutMinHz, CutFilter::kHighCutMaxHz, p.delayHighCut.read()),
                               noRamp);
    engine.setRequestedMode (roundedChoice (p.delayMode.read(), TapeDelayEngine::kNumModes));
    engine.setHeads (roundedChoice (p.delayHeads.read(), TapeDelayEngine::kNumHeadChoices));
    engine.setDuckThreshold (juce::jlimit (kDuckMinDb, kDuckMaxDb, p.delayDuck.read()));
    // Has to follow the setters above, since it jumps to the targets they have just set.
    if (noRamp)
        engine.skipRampsToTargets();

    const auto outputDb = p.outputGain.read();
    RampTargets targets;
    targets.echoOn = p.delayOn.read() >= 0.5f ? 1.0f : 0.0f;
    targets.mix = p.delayMix.read() * kPercent;
    // At or below -100 dB the gain is exactly zero; 0 dB gives 1.
    targets.outputGain = outputDb > kSilentGainDb ? juce::Decibels::decibelsToGain (outputDb, kSilentGainDb) : 0.0f;
    // Inverted: bypass on gives 0, which fades the output to the dry input.
    targets.active = p.masterBypass.read() >= 0.5f ? 0.0f : 1.0f;
    return targets;
}
} // namespace larchmere
