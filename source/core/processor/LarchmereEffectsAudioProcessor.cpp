/*
 * Connects the host's callbacks to the tape delay engine, the parameter tree and the preset
 * manager. The constructor fills a table of value pointers and defaults, and prepareToPlay sizes
 * the engine and resolves the audio path's parameters from that table. After that, processBlock
 * turns the current values into engine targets once per block and runs the audio through
 * processSubBlock in short pieces. The prepared flag links the two: until a prepare succeeds,
 * audio passes through unprocessed. Program and state calls go to the preset manager, so a host
 * program, a loaded preset and a restored session share one current preset.
 */
#include "core/processor/LarchmereEffectsAudioProcessor.h"

#include "core/state/ParameterIds.h"
#include "core/state/ParameterLayout.h"
#include "core/state/PluginState.h"
#include "core/state/PresetAttributes.h"
#include "engine/shared/DelayTimeMapping.h"
#include "presets/library/FactoryPresets.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTailSeconds = 12.0;

// The audio path works in sub-blocks of at most this many samples: it bounds
// the engine's scratch buffers and makes the on/mix ramps piecewise linear.
constexpr int kSubBlockSize = larchmere::TapeDelayEngine::kMaxBlock;
// Ramp lengths are in seconds and become samples in prepareToPlay: 0.02 s is 960 samples at 48
// kHz.
constexpr double kOnRampSeconds = 0.02;
constexpr double kBypassRampSeconds = 0.02;
constexpr double kMixRampSeconds = 0.03;
constexpr double kOutputGainRampSeconds = 0.03;

// Percent parameters are scaled to fractions, so 35 becomes 0.35; the tone knob is scaled by a
// tenth, so 7 becomes 0.7.
constexpr float kPercent = 0.01f;
constexpr float kToneKnobToUnit = 0.1f;
constexpr float kMaxFeedback = 1.08f;
constexpr float kTapeType = 1.0f;
constexpr float kTapeAmount = 1.0f;
// At or below this level the output gain is exactly zero rather than a very small number.
constexpr float kSilentGainDb = -100.0f;

// Mix law: the wet rises to full by 50 %, then the dry
// falls, so the middle of the knob has both at unity.
float wetGain (float mix) noexcept
{
    return mix < 0.5f ? 2.0f * mix : 1.0f;
}

// The echo's on ramp blends the mix law towards unity, so switching the echo off brings the full
// dry signal back even at a fully wet mix. At mix 0.75 the law gives 0.5; with on at 1 the dry
// gain is 0.5, at 0.5 it is 0.75, and at 0 it is 1.
float dryGain (float mix, float on) noexcept
{
    const auto law = mix <= 0.5f ? 1.0f : 2.0f * (1.0f - mix);
    return 1.0f + on * (law - 1.0f);
}

template <typename Parameter>
float valueOf (const Parameter& parameter) noexcept
{
    return parameter.read();
}

// Rounds before clamping, so a value slightly off a whole number still finds its choice and one
// past the end takes the last: with four choices, 1.98 gives 2 and 4.2 gives 3.
int roundedChoice (float value, int numChoices) noexcept
{
    return juce::jlimit (0, numChoices - 1, int (std::nearbyint (value)));
}

// Jumps to the target when noRamp is set, otherwise glides there. Calling it every block with an
// unchanged target is harmless to a running ramp, because the smoother restarts only when the
// target differs.
void setSmootherTarget (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& smoother,
                        float target,
                        bool noRamp) noexcept
{
    if (noRamp)
        smoother.setCurrentAndTargetValue (target);
    else
        smoother.setTargetValue (target);
}
} // namespace

// The tree has to exist before the preset manager, which is constructed with a reference to it;
// the declaration order of the members, not this list, decides that.
LarchmereEffectsAudioProcessor::LarchmereEffectsAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, larchmere::stateRootTag, larchmere::createParameterLayout())
    , presetManager (parameters,
                     larchmere::migrateState,
                     larchmere::currentStateVersion,
                     productName,
                     productFamily(),
                     larchmere::presets::createFactoryPresets())
{
    const auto& table = larchmere::engineParameterTable();
    // A fresh tree holds every default, in the very form the tree stores.
    for (size_t i = 0; i < table.size(); ++i)
    {
        // Every entry ends up non-null: an id the tree does not hold gets its own slot with the
        // table's fallback, so readers need no null check.
        parameterValues[i] = rawValueOrFallback (table[i].id, table[i].fallback);
        parameterDefaults[i] = parameterValues[i]->load();
    }

    presetManager.onPresetChanged = [this]
    { updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true)); };

    // Comes after the loop because coupledSwitch reads the value pointers and defaults that the
    // loop fills in.
    coupling = std::make_unique<larchmere::SwitchCoupling> (coupledSwitch (larchmere::ParameterIds::delayOn),
                                                            coupledSwitch (larchmere::ParameterIds::masterBypass));
}

LarchmereEffectsAudioProcessor::~LarchmereEffectsAudioProcessor()
{
    // Destroyed by hand before any member goes, since its two switches were built from pointers
    // into the parameter tree.
    coupling.reset();
}

const juce::StringArray& LarchmereEffectsAudioProcessor::productFamily()
{
    static const juce::StringArray family { "Larchmere Effects",
                                            "Larchmere Tape Delay",
                                            "Larchmere Reverb",
                                            "Larchmere Harmonic Tremolo",
                                            "Larchmere Modulation" };
    return family;
}

// The map owns the fallback slots, so their addresses hold for the processor's lifetime. Call this
// once per id: a second call for an id missing from the tree replaces the slot and leaves the
// earlier pointer dangling.
const LarchmereEffectsAudioProcessor::ParameterValue*
LarchmereEffectsAudioProcessor::rawValueOrFallback (const juce::String& parameterId, float fallback)
{
    if (const auto* raw = parameters.getRawParameterValue (parameterId))
        return raw;

    auto& slot = fallbackValues[parameterId];
    slot = std::make_unique<ParameterValue> (fallback);
    return slot.get();
}

// Returns null for an id that is not in the engine table, unlike audioParameter, which requires a
// known one.
const LarchmereEffectsAudioProcessor::ParameterValue*
LarchmereEffectsAudioProcessor::engineParameter (const char* id) const noexcept
{
    const auto index = larchmere::engineParameterIndex (id);
    return index >= 0 ? parameterValues[size_t (index)] : nullptr;
}

// Precondition: the id is in the engine table. The assertion checks this in debug builds only.
LarchmereEffectsAudioProcessor::AudioParameter
LarchmereEffectsAudioProcessor::audioParameter (const char* id) const noexcept
{
    const auto index = larchmere::engineParameterIndex (id);
    jassert (index >= 0);
    return { parameterValues[size_t (index)], parameterDefaults[size_t (index)] };
}

// Joins the tree's parameter object, which is null for an id the tree does not hold, with the
// value pointer and default that the audio path uses.
larchmere::SwitchCoupling::Switch LarchmereEffectsAudioProcessor::coupledSwitch (const char* id) const
{
    const auto read = audioParameter (id);
    return { parameters.getParameter (id), read.value, read.fallback };
}

bool LarchmereEffectsAudioProcessor::isSupportedSampleRate (double rate) noexcept
{
    // Written so that a rate that is not a number is refused as well.
    return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

const juce::String LarchmereEffectsAudioProcessor::getName() const
{
    return productName;
}

// The host's block size is ignored because processBlock cuts every block to the engine's own
// limit. The order matters: parameters are resolved and the engine and smoothers are given the
// rate before updateEngineSettings, which reads the first and sets targets on the others.
void LarchmereEffectsAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    // The engine's buffers grow with the rate; a rate no device runs at would
    // size them without bound. Unprepared, the plug-in passes its input on.
    if (! isSupportedSampleRate (newSampleRate))
    {
        // Also cancels an earlier successful prepare, so audio does not run on at the old rate.
        prepared = false;
        return;
    }

    sampleRate = newSampleRate;
    // A layout without inputs still prepares one channel; processBlock returns early in that case.
    numProcessChannels = juce::jlimit (1, 2, getTotalNumInputChannels());
    resolveAudioParameters();

    tapeDelay.prepare ({ sampleRate, kSubBlockSize, numProcessChannels });

    delayOnSmoothed.reset (sampleRate, kOnRampSeconds);
    activeSmoothed.reset (sampleRate, kBypassRampSeconds);
    delayMixSmoothed.reset (sampleRate, kMixRampSeconds);
    outputGainSmoothed.reset (sampleRate, kOutputGainRampSeconds);

    // Without ramps, so playback starts at the current parameter values instead of gliding to them
    // from old ones.
    updateEngineSettings (larchmere::PlayheadInfo::fromPlayHead (getPlayHead()), true);

    setLatencySamples (0);
    // Set last, because processBlock takes it as the sign that everything above is done.
    prepared = true;
}

// The engine and the prepared flag stay as they are until the next prepareToPlay.
void LarchmereEffectsAudioProcessor::releaseResources() {}

void LarchmereEffectsAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer,
                                                   juce::MidiBuffer&) LARCHMERE_NONBLOCKING
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();
    const auto numInputs = getTotalNumInputChannels();

    // Output channels without a matching input may hold leftover data, so they are silenced even
    // when the plug-in is unprepared.
    for (auto channel = numInputs; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // The prepared count is at most 2, which keeps the channel index within the two-element arrays
    // used below. On the early return the input stays in the buffer and so passes through.
    const auto numChannels = std::min ({ buffer.getNumChannels(), numProcessChannels, numInputs });
    if (numChannels <= 0 || ! prepared)
        return;

    // Parameters are read once per host block, before the first sub-block; the ramps spread a
    // change over the samples that follow.
    updateEngineSettings (larchmere::PlayheadInfo::fromPlayHead (getPlayHead()), false);

    auto* const* channelData = buffer.getArrayOfWritePointers();
    auto sawNonFinite = false;
    // The last piece takes what is left: with a limit of 64, a block of 150 samples would run as
    // 64, 64 and 22.
    for (int start = 0; start < numSamples; start += kSubBlockSize)
    {
        const auto n = std::min (kSubBlockSize, numSamples - start);
        float* chan[2] = { nullptr, nullptr };
        for (int c = 0; c < numChannels; ++c)
            chan[c] = channelData[c] + start;
        processSubBlock (chan, numChannels, n, sawNonFinite);
    }

    // One bad value must not keep circulating in the feedback loop.
    if (sawNonFinite)
        resetEngines();
}

// Processes n samples in place, where n must not exceed kSubBlockSize, the size of the dry copy.
// Sets sawNonFinite when the engine's output holds a bad value and never clears it, so one flag
// serves all sub-blocks of a block.
void LarchmereEffectsAudioProcessor::processSubBlock (float* const* chan,
                                                      int numChannels,
                                                      int n,
                                                      bool& sawNonFinite) noexcept
{
    float dry[2][kSubBlockSize];
    for (int c = 0; c < numChannels; ++c)
    {
        // Copied before the bad samples are zeroed: the bypass needs the untouched input, while
        // the engine must never receive a NaN or infinity, which its feedback would keep.
        std::copy (chan[c], chan[c] + n, dry[c]);
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (chan[c][i]))
                chan[c][i] = 0.0f;
    }

    // Each ramp is read at both ends of the sub-block and the engine gets the pairs. At 48 kHz the
    // 960-sample on ramp moves by 0.1 over 96 samples, for example from 0.3 to 0.4.
    const auto on0 = delayOnSmoothed.getCurrentValue();
    delayOnSmoothed.skip (n);
    const auto on1 = delayOnSmoothed.getCurrentValue();
    const auto mix0 = delayMixSmoothed.getCurrentValue();
    delayMixSmoothed.skip (n);
    const auto mix1 = delayMixSmoothed.getCurrentValue();

    tapeDelay.process (chan,
                       numChannels,
                       n,
                       { on0, on1 },
                       { dryGain (mix0, on0), dryGain (mix1, on1) },
                       { wetGain (mix0), wetGain (mix1) });

    // Tests the switch itself, not its ramp, so the reading drops to zero as soon as the echo is
    // switched off. Relaxed order is enough because no other data depends on this value.
    delayDuckAmount.store (valueOf (audioParameters.delayOn) >= 0.5f ? tapeDelay.getDuckAmount() : 0.0f,
                           std::memory_order_relaxed);

    // The output level acts on the processed signal only; the bypass
    // crossfades from that to the untouched input.
    for (int i = 0; i < n; ++i)
    {
        // Both ramps advance once per sample, outside the channel loop, so the channels share the
        // same gain and the ramps keep pace with those skipped by n above.
        const auto gain = outputGainSmoothed.getNextValue();
        const auto active = activeSmoothed.getNextValue();
        for (int c = 0; c < numChannels; ++c)
        {
            auto x = chan[c][i];
            // The input was cleaned, so a bad value here came out of the engine and calls for a
            // reset.
            if (! std::isfinite (x))
            {
                x = 0.0f;
                sawNonFinite = true;
            }
            // With active at 0 this is exactly the dry sample. With gain 0.5, x 0.8, dry 0.2 and
            // active 0.5 it gives (0.4 - 0.2) * 0.5 + 0.2 = 0.3.
            auto y = (gain * x - dry[c][i]) * active + dry[c][i];
            // A bad input sample is still in the dry copy and makes y non-finite even in bypass.
            // It is output as zero without asking for a reset, since the engine never saw it.
            chan[c][i] = std::isfinite (y) ? y : 0.0f;
        }
    }
}

// Called after the whole block, so sub-blocks following a bad one still run, with their bad
// samples zeroed one by one.
void LarchmereEffectsAudioProcessor::resetEngines() noexcept
{
    tapeDelay.rewind();
}

// Must run before the first updateEngineSettings, which reads these entries without checking them.
void LarchmereEffectsAudioProcessor::resolveAudioParameters() noexcept
{
    namespace id = larchmere::ParameterIds;
    auto& p = audioParameters;
    p.delayOn = audioParameter (id::delayOn);
    p.delayTime = audioParameter (id::delayTime);
    p.delayNote = audioParameter (id::delayNote);
    p.delaySync = audioParameter (id::delaySync);
    p.delayFeedback = audioParameter (id::delayFeedback);
    p.delayWowFlutter = audioParameter (id::delayWowFlutter);
    p.delaySaturation = audioParameter (id::delaySaturation);
    p.delayTone = audioParameter (id::delayTone);
    p.delayMix = audioParameter (id::delayMix);
    p.delayWidth = audioParameter (id::delayWidth);
    p.delayLowCut = audioParameter (id::delayLowCut);
    p.delayHighCut = audioParameter (id::delayHighCut);
    p.delayMode = audioParameter (id::delayMode);
    p.delayHeads = audioParameter (id::delayHeads);
    p.delayDuck = audioParameter (id::delayDuck);
    p.outputGain = audioParameter (id::outputGain);
    p.masterBypass = audioParameter (id::masterBypass);
}

// Turns the current parameter values into engine and smoother targets. prepareToPlay calls it with
// noRamp to jump to them, processBlock without it to glide. Values are clamped here where the
// engine expects a fixed range.
void LarchmereEffectsAudioProcessor::updateEngineSettings (const larchmere::PlayheadInfo& info, bool noRamp) noexcept
{
    using larchmere::DelayTimeMapping;
    const auto& p = audioParameters;

    // With sync on, the note value and the host's tempo set the delay and the time knob has no
    // effect; with sync off it is the reverse.
    const auto seconds = valueOf (p.delaySync) >= 0.5f
                             ? DelayTimeMapping::syncedSeconds (valueOf (p.delayNote), info.bpm)
                             : DelayTimeMapping::freeSeconds (valueOf (p.delayTime));
    tapeDelay.setTargetDelaySamples (DelayTimeMapping::engineDelaySamples (seconds, tapeDelay.getSampleRate()));
    tapeDelay.setToneTarget (juce::jlimit (0.0f, 1.0f, valueOf (p.delayTone) * kToneKnobToUnit));
    tapeDelay.getTapeMachine().setParameters (kTapeType,
                                              valueOf (p.delaySaturation) * kPercent,
                                              valueOf (p.delayWowFlutter) * kPercent,
                                              kTapeAmount,
                                              noRamp);
    // No clamp: the top of the knob drives the loop slightly above unity and
    // the soft clipper on the tape keeps it bounded.
    tapeDelay.setFeedbackTarget (valueOf (p.delayFeedback) * kPercent * kMaxFeedback);
    tapeDelay.setWidthTarget (juce::jlimit (0.0f, 1.0f, valueOf (p.delayWidth) * kPercent));
    using larchmere::CutFilter;
    tapeDelay.getCutFilter().set (
        juce::jlimit (CutFilter::kLowCutMinHz, CutFilter::kLowCutMaxHz, valueOf (p.delayLowCut)),
        juce::jlimit (CutFilter::kHighCutMinHz, CutFilter::kHighCutMaxHz, valueOf (p.delayHighCut)),
        noRamp);
    tapeDelay.setRequestedMode (roundedChoice (valueOf (p.delayMode), larchmere::TapeDelayEngine::kNumModes));
    tapeDelay.setHeads (roundedChoice (valueOf (p.delayHeads), larchmere::TapeDelayEngine::kNumHeadChoices));
    tapeDelay.setDuckThreshold (juce::jlimit (larchmere::kDuckMinDb, larchmere::kDuckMaxDb, valueOf (p.delayDuck)));

    const auto outputDb = valueOf (p.outputGain);
    setSmootherTarget (delayOnSmoothed, valueOf (p.delayOn) >= 0.5f ? 1.0f : 0.0f, noRamp);
    setSmootherTarget (delayMixSmoothed, valueOf (p.delayMix) * kPercent, noRamp);
    // 0 dB gives a gain of 1 and -6 dB about 0.5.
    setSmootherTarget (outputGainSmoothed,
                       outputDb > kSilentGainDb ? juce::Decibels::decibelsToGain (outputDb, kSilentGainDb) : 0.0f,
                       noRamp);
    // Inverted: bypass on means a target of 0, which fades to the dry signal.
    setSmootherTarget (activeSmoothed, valueOf (p.masterBypass) >= 0.5f ? 0.0f : 1.0f, noRamp);

    // Last, so that it covers every engine target set above.
    if (noRamp)
        tapeDelay.skipRampsToTargets();
}

double LarchmereEffectsAudioProcessor::getTailLengthSeconds() const
{
    // The same length is reported whatever the delay time and feedback are set to.
    return kTailSeconds;
}

bool LarchmereEffectsAudioProcessor::acceptsMidi() const
{
    return false;
}

bool LarchmereEffectsAudioProcessor::producesMidi() const
{
    return false;
}

bool LarchmereEffectsAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorParameter* LarchmereEffectsAudioProcessor::getBypassParameter() const
{
    // Giving the host the plug-in's own bypass parameter makes both use one switch, and
    // processBlock keeps running and crossfades instead of being cut off.
    return parameters.getParameter (larchmere::ParameterIds::masterBypass);
}

bool LarchmereEffectsAudioProcessor::hasEditor() const
{
    return true;
}

int LarchmereEffectsAudioProcessor::getNumPrograms()
{
    return presetManager.getNumPrograms();
}

int LarchmereEffectsAudioProcessor::getCurrentProgram()
{
    return presetManager.getCurrentProgram();
}

void LarchmereEffectsAudioProcessor::setCurrentProgram (int index)
{
    presetManager.setCurrentProgram (index);
}

const juce::String LarchmereEffectsAudioProcessor::getProgramName (int index)
{
    return presetManager.getProgramName (index);
}

// Renaming is ignored; program names come from the preset manager.
void LarchmereEffectsAudioProcessor::changeProgramName (int, const juce::String&) {}

void LarchmereEffectsAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = larchmere::createStateXml (parameters, larchmere::currentStateVersion);
    // Leaves destData untouched when there is no XML to save.
    if (xml == nullptr)
        return;

    // One snapshot, so the name, its modified flag and the locks saved
    // together were also current together.
    const auto current = presetManager.getCurrentPreset().getSnapshot();
    larchmere::PresetAttributes attributes;
    attributes.presetName = current.name;
    attributes.modified = current.modified;
    attributes.lockedIds = current.lockedIds;
    // The attributes have to be on the XML before it is converted to binary, or the preset name,
    // flag and locks would be missing from the saved state.
    attributes.writeTo (*xml);
    copyXmlToBinary (*xml, destData);
}

// Data that parseStateBlob rejects changes nothing: the parameters and the current preset stay as
// they are.
void LarchmereEffectsAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The values, the locks and the current preset come back together,
    // never interleaved with a preset load on another thread.
    if (const auto xml = larchmere::parseStateBlob (data, sizeInBytes))
        presetManager.restoreHostState (std::move (*xml));
}

bool LarchmereEffectsAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    // Accepts mono to mono and stereo to stereo; mono to stereo is refused, so input and output
    // always have the same channel count.
    return in == out && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

void LarchmereEffectsAudioProcessor::applyPendingCoupling()
{
    coupling->applyPending();
}
