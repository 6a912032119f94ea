#include "processor/LarchmereEffectsAudioProcessor.h"

#include "engine/shared/InstructionSet.h"
#include "presets/library/FactoryPresets.h"
#include "state/ParameterIds.h"
#include "state/ParameterLayout.h"
#include "state/PluginState.h"
#include "state/PresetAttributes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kTailSeconds = 12.0;

// The audio path works in sub-blocks of at most this many samples: it bounds
// the engine's scratch buffers and makes the on/mix ramps piecewise linear.
constexpr int kSubBlockSize = larchmere::TapeDelayEngine::kMaxBlock;
constexpr double kOnRampSeconds = 0.02;
constexpr double kBypassRampSeconds = 0.02;
constexpr double kMixRampSeconds = 0.03;
constexpr double kOutputGainRampSeconds = 0.03;

using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

void setSmootherTarget (LinearSmoother& smoother, float target, bool noRamp) noexcept
{
    if (noRamp)
        smoother.setCurrentAndTargetValue (target);
    else
        smoother.setTargetValue (target);
}

// The smoother's next n values. It stands still in all but the few
// sub-blocks after a change, and then it is one comparison, not one per
// sample.
void fillRamp (LinearSmoother& smoother, float* values, int n) noexcept
{
    if (! smoother.isSmoothing())
    {
        std::fill (values, values + n, smoother.getTargetValue());
        return;
    }
    for (int i = 0; i < n; ++i)
        values[i] = smoother.getNextValue();
}

// std::isfinite, written as the comparison it is (a NaN fails it too) so
// that the loops around it are plain selects the compiler puts in vector
// lanes instead of a branch per sample.
inline bool isFiniteSample (float x) noexcept
{
    return std::abs (x) <= std::numeric_limits<float>::max();
}

// Copies a channel aside as the dry signal and zeroes its non-finite
// samples in place, for the engine.
void keepDryAndScrub (float* channel, float* dry, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto x = channel[i];
        dry[i] = x;
        channel[i] = isFiniteSample (x) ? x : 0.0f;
    }
}

// The output level on the processed signal, then the bypass crossfade from
// that to the untouched input; a non-finite sample from the engine counts as
// silence and is reported (the result is the number of them).
int applyGainAndBypass (float* channel, const float* dry, const float* gains, const float* actives, int n) noexcept
{
    int nonFinite = 0;
    for (int i = 0; i < n; ++i)
    {
        const auto x = channel[i];
        const auto finite = isFiniteSample (x);
        nonFinite += finite ? 0 : 1;
        const auto y = (gains[i] * (finite ? x : 0.0f) - dry[i]) * actives[i] + dry[i];
        channel[i] = isFiniteSample (y) ? y : 0.0f;
    }
    return nonFinite;
}
} // namespace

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
        parameterValues[i] = rawValueOrFallback (table[i].id, table[i].fallback);
        parameterDefaults[i] = parameterValues[i]->load();
    }

    presetManager.onPresetChanged = [this]
    { updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true)); };

    coupling = std::make_unique<larchmere::SwitchCoupling> (coupledSwitch (larchmere::ParameterIds::delayOn),
                                                            coupledSwitch (larchmere::ParameterIds::masterBypass));
}

LarchmereEffectsAudioProcessor::~LarchmereEffectsAudioProcessor()
{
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

const LarchmereEffectsAudioProcessor::ParameterValue*
LarchmereEffectsAudioProcessor::rawValueOrFallback (const juce::String& parameterId, float fallback)
{
    if (const auto* raw = parameters.getRawParameterValue (parameterId))
        return raw;

    auto& slot = fallbackValues[parameterId];
    slot = std::make_unique<ParameterValue> (fallback);
    return slot.get();
}

const LarchmereEffectsAudioProcessor::ParameterValue*
LarchmereEffectsAudioProcessor::engineParameter (const char* id) const noexcept
{
    const auto index = larchmere::engineParameterIndex (id);
    return index >= 0 ? parameterValues[size_t (index)] : nullptr;
}

larchmere::ParameterMapping::Parameter LarchmereEffectsAudioProcessor::audioParameter (const char* id) const noexcept
{
    const auto index = larchmere::engineParameterIndex (id);
    jassert (index >= 0);
    return { parameterValues[size_t (index)], parameterDefaults[size_t (index)] };
}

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

void LarchmereEffectsAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    // The engine's buffers grow with the rate; a rate no device runs at would
    // size them without bound. Unprepared, the plug-in passes its input on.
    if (! isSupportedSampleRate (newSampleRate))
    {
        prepared = false;
        return;
    }

    sampleRate = newSampleRate;
    numProcessChannels = juce::jlimit (1, 2, getTotalNumInputChannels());
    mapping.resolve ([this] (const char* id) { return audioParameter (id); });

    // The engine's hot loops run their AVX2/FMA build on every machine whose
    // processor has those instructions (InstructionSet.h).
    tapeDelay.prepare (
        { sampleRate, kSubBlockSize, numProcessChannels, larchmere::instructions::processorRunsWideBuild() });

    delayOnSmoothed.reset (sampleRate, kOnRampSeconds);
    activeSmoothed.reset (sampleRate, kBypassRampSeconds);
    delayMixSmoothed.reset (sampleRate, kMixRampSeconds);
    outputGainSmoothed.reset (sampleRate, kOutputGainRampSeconds);

    updateEngineSettings (larchmere::PlayheadInfo::fromPlayHead (getPlayHead()), true);

    setLatencySamples (0);
    prepared = true;
}

void LarchmereEffectsAudioProcessor::releaseResources() {}

void LarchmereEffectsAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer,
                                                   juce::MidiBuffer&) LARCHMERE_NONBLOCKING
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();
    const auto numInputs = getTotalNumInputChannels();

    for (auto channel = numInputs; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    const auto numChannels = std::min ({ buffer.getNumChannels(), numProcessChannels, numInputs });
    if (numChannels <= 0 || ! prepared)
        return;

    updateEngineSettings (larchmere::PlayheadInfo::fromPlayHead (getPlayHead()), false);

    auto* const* channelData = buffer.getArrayOfWritePointers();
    auto sawNonFinite = false;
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
        tapeDelay.rewind();
}

void LarchmereEffectsAudioProcessor::processSubBlock (float* const* chan,
                                                      int numChannels,
                                                      int n,
                                                      bool& sawNonFinite) noexcept
{
    float dry[2][kSubBlockSize];
    for (int c = 0; c < numChannels; ++c)
        keepDryAndScrub (chan[c], dry[c], n);

    const auto on0 = delayOnSmoothed.getCurrentValue();
    delayOnSmoothed.skip (n);
    const auto on1 = delayOnSmoothed.getCurrentValue();
    const auto mix0 = delayMixSmoothed.getCurrentValue();
    delayMixSmoothed.skip (n);
    const auto mix1 = delayMixSmoothed.getCurrentValue();

    using larchmere::ParameterMapping;
    tapeDelay.process ({ chan,
                         numChannels,
                         n,
                         { on0, on1 },
                         { ParameterMapping::dryGain (mix0, on0), ParameterMapping::dryGain (mix1, on1) },
                         { ParameterMapping::wetGain (mix0), ParameterMapping::wetGain (mix1) } });

    delayDuckAmount.store (mapping.isEchoOn() ? tapeDelay.getDuckAmount() : 0.0f, std::memory_order_relaxed);
    sawNonFinite = sawNonFinite || tapeDelay.foundNonFiniteTape();

    float gains[kSubBlockSize];
    float actives[kSubBlockSize];
    fillRamp (outputGainSmoothed, gains, n);
    fillRamp (activeSmoothed, actives, n);
    for (int c = 0; c < numChannels; ++c)
        if (applyGainAndBypass (chan[c], dry[c], gains, actives, n) > 0)
            sawNonFinite = true;
}

void LarchmereEffectsAudioProcessor::updateEngineSettings (const larchmere::PlayheadInfo& info, bool noRamp) noexcept
{
    const auto targets = mapping.apply (info, noRamp, tapeDelay);
    setSmootherTarget (delayOnSmoothed, targets.echoOn, noRamp);
    setSmootherTarget (delayMixSmoothed, targets.mix, noRamp);
    setSmootherTarget (outputGainSmoothed, targets.outputGain, noRamp);
    setSmootherTarget (activeSmoothed, targets.active, noRamp);
}

double LarchmereEffectsAudioProcessor::getTailLengthSeconds() const
{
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
    return parameters.getParameter (larchmere::ParameterIds::masterBypass);
}

bool LarchmereEffectsAudioProcessor::hasEditor() const
{
    return true;
}

int LarchmereEffectsAudioProcessor::getNumPrograms()
{
    return hostPrograms.getNumPrograms();
}

int LarchmereEffectsAudioProcessor::getCurrentProgram()
{
    return hostPrograms.getCurrentProgram();
}

void LarchmereEffectsAudioProcessor::setCurrentProgram (int index)
{
    hostPrograms.setCurrentProgram (index);
}

const juce::String LarchmereEffectsAudioProcessor::getProgramName (int index)
{
    return hostPrograms.getProgramName (index);
}

void LarchmereEffectsAudioProcessor::changeProgramName (int, const juce::String&) {}

void LarchmereEffectsAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = larchmere::createStateXml (parameters, larchmere::currentStateVersion);
    if (xml == nullptr)
        return;

    // One snapshot, so the name, its modified flag and the locks saved
    // together were also current together.
    const auto current = presetManager.getCurrentPreset().getSnapshot();
    larchmere::PresetAttributes attributes;
    attributes.presetName = current.name;
    attributes.modified = current.modified;
    attributes.lockedIds = current.lockedIds;
    attributes.writeTo (*xml);
    copyXmlToBinary (*xml, destData);
}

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
    return in == out && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

void LarchmereEffectsAudioProcessor::applyPendingCoupling()
{
    coupling->applyPending();
}
