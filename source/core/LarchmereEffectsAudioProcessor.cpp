#include "core/LarchmereEffectsAudioProcessor.h"

#include "core/ParameterIds.h"
#include "core/ParameterLayout.h"
#include "core/PluginState.h"
#include "presets/FactoryPresets.h"

namespace
{
constexpr double kTailSeconds = 12.0;
} // namespace

LarchmereEffectsAudioProcessor::LarchmereEffectsAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Parameters", larchmere::createParameterLayout()),
      presetManager (parameters,
                     larchmere::migrateState,
                     larchmere::currentStateVersion,
                     productName,
                     productFamily(),
                     larchmere::presets::createFactoryPresets())
{
    const auto& table = larchmere::engineParameterTable();
    for (size_t i = 0; i < table.size(); ++i)
        parameterValues[i] = rawValueOrFallback (table[i].id, table[i].fallback);

    if (presetManager.getNumFactoryPresets() > 0)
        presetManager.setCurrent (presetManager.getFactoryPresets().front().name, 0, {});

    presetManager.onPresetChanged = [this]
    { updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true)); };

    parameters.addParameterListener (larchmere::ParameterIds::delayOn, this);
    parameters.addParameterListener (larchmere::ParameterIds::masterBypass, this);
}

LarchmereEffectsAudioProcessor::~LarchmereEffectsAudioProcessor()
{
    parameters.removeParameterListener (larchmere::ParameterIds::delayOn, this);
    parameters.removeParameterListener (larchmere::ParameterIds::masterBypass, this);
    cancelPendingUpdate();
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

float* LarchmereEffectsAudioProcessor::rawValueOrFallback (const juce::String& parameterId, float fallback)
{
    if (auto* raw = parameters.getRawParameterValue (parameterId))
        return reinterpret_cast<float*> (raw);

    auto& slot = fallbackValues[parameterId];
    slot = std::make_unique<float> (fallback);
    return slot.get();
}

const float* LarchmereEffectsAudioProcessor::engineParameter (const char* id) const noexcept
{
    const auto index = larchmere::engineParameterIndex (id);
    return index >= 0 ? parameterValues[size_t (index)] : nullptr;
}

const juce::String LarchmereEffectsAudioProcessor::getName() const
{
    return productName;
}

void LarchmereEffectsAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    numProcessChannels = juce::jlimit (1, 2, getTotalNumOutputChannels());
    setLatencySamples (0);
    prepared = true;
}

void LarchmereEffectsAudioProcessor::releaseResources()
{
}

void LarchmereEffectsAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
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

juce::AudioProcessorEditor* LarchmereEffectsAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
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

void LarchmereEffectsAudioProcessor::changeProgramName (int, const juce::String&)
{
}

void LarchmereEffectsAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = larchmere::createStateXml (parameters, larchmere::currentStateVersion))
        copyXmlToBinary (*xml, destData);
}

void LarchmereEffectsAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        larchmere::restoreStateXml (parameters, larchmere::currentStateVersion, larchmere::migrateState, *xml);
}

bool LarchmereEffectsAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in == out && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

void LarchmereEffectsAudioProcessor::parameterChanged (const juce::String&, float)
{
}

void LarchmereEffectsAudioProcessor::handleAsyncUpdate()
{
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LarchmereEffectsAudioProcessor();
}
