/*
 * Connects the host to the parameter tree and the preset manager, and passes audio through
 * unprocessed. The constructor fills a table of value pointers that engineParameter later looks
 * up, and registers the processor as listener for two switches. A change of either one runs from
 * parameterChanged through an asynchronous update to handleAsyncUpdate, which keeps delayOn and
 * masterBypass opposite. Saved state holds the parameter XML plus root attributes for preset name,
 * modified flag and locked IDs, and loading reads the same attributes back. The preset manager's
 * name and locked IDs are touched here under its lock.
 */
#include "core/LarchmereEffectsAudioProcessor.h"

#include "core/ParameterIds.h"
#include "core/ParameterLayout.h"
#include "core/PluginState.h"
#include "presets/FactoryPresets.h"

namespace
{
constexpr double kTailSeconds = 12.0;

// Root attributes of the saved state beside the parameter values.
constexpr const char* kPresetAttribute = "preset";
// These names are part of the saved format: after a rename, existing sessions would load with the
// attribute's default instead.
constexpr const char* kPresetModifiedAttribute = "presetModified";
constexpr const char* kLockedAttribute = "locked";
// Must stay a single character, because restoreLockedIds steps over exactly one when it splits,
// and must not occur inside a parameter ID.
constexpr const char* kLockedSeparator = ",";

// Values of lastCoupledChange.
constexpr int kEchoChangedLast = 1;
// The initial 0 means neither switch has changed yet; handleAsyncUpdate treats it like an echo
// change.
constexpr int kBypassChangedLast = 2;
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
    // Slots follow the table's order, since engineParameter uses a table index to read them.
    const auto& table = larchmere::engineParameterTable();
    for (size_t i = 0; i < table.size(); ++i)
        parameterValues[i] = rawValueOrFallback (table[i].id, table[i].fallback);

    // The check also guards front(), which is undefined on an empty list.
    if (presetManager.getNumFactoryPresets() > 0)
        presetManager.setCurrent (presetManager.getFactoryPresets().front().name, 0, {});

    presetManager.onPresetChanged = [this]
    { updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true)); };

    // parameterChanged tells just these two IDs apart, so listening to a third would make it count
    // as an echo change.
    parameters.addParameterListener (larchmere::ParameterIds::delayOn, this);
    parameters.addParameterListener (larchmere::ParameterIds::masterBypass, this);
}

LarchmereEffectsAudioProcessor::~LarchmereEffectsAudioProcessor()
{
    // Listeners go first, so that no parameter change can trigger a new update after the pending
    // one is cancelled.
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

    // An ID the tree does not know gets its own slot, owned by the map, so the pointer lasts as
    // long as the processor. Asking again for the same unknown ID replaces the slot and leaves the
    // earlier pointer dangling.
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
    // Held between 1 and 2, so a layout without outputs still gives 1.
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
    // Output channels without a matching input may arrive holding old data, hence the clearing.
    // With the equal layouts that isBusesLayoutSupported accepts, the loop has nothing to do.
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
    // Gives the host's own bypass control this parameter, so using it also moves delayOn through
    // the coupling.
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
    auto xml = larchmere::createStateXml (parameters, larchmere::currentStateVersion);
    // On failure destData is left as it came.
    if (xml == nullptr)
        return;

    juce::String presetName;
    juce::StringArray locked;
    {
        const juce::ScopedLock sl (presetManager.lock);
        presetName = presetManager.currentName;
    }
    const auto modified = presetManager.isModified();
    {
        const juce::ScopedLock sl (presetManager.lock);
        locked = presetManager.lockedIds;
    }

    xml->setAttribute (kPresetAttribute, presetName);
    // Written as "1" or "0", which getBoolAttribute reads back as true or false.
    xml->setAttribute (kPresetModifiedAttribute, modified ? "1" : "0");
    xml->setAttribute (kLockedAttribute, locked.joinIntoString (kLockedSeparator));
    copyXmlToBinary (*xml, destData);
}

void LarchmereEffectsAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = larchmere::parseStateBlob (data, sizeInBytes);
    // Unreadable data leaves parameters, locks and preset name as they were.
    if (xml == nullptr)
        return;

    larchmere::restoreStateXml (parameters, larchmere::currentStateVersion, larchmere::migrateState, *xml);
    restoreLockedIds (xml->getStringAttribute (kLockedAttribute));
    presetManager.restoreCurrent (xml->getStringAttribute (kPresetAttribute),
                                  xml->getBoolAttribute (kPresetModifiedAttribute, false));
}

void LarchmereEffectsAudioProcessor::restoreLockedIds (const juce::String& lockedText)
{
    // Works from a copy, so the loop does not walk the list it is shrinking.
    juce::StringArray previous;
    {
        const juce::ScopedLock sl (presetManager.lock);
        previous = presetManager.lockedIds;
    }
    for (const auto& id : previous)
    {
        const juce::ScopedLock sl (presetManager.lock);
        presetManager.lockedIds.removeString (id);
    }

    // State without the attribute ends here too, with the earlier locks already removed.
    if (lockedText.isEmpty())
        return;

    // Every separator splits, so adjacent separators give an empty ID, which
    // matches no parameter and is harmless.
    for (auto rest = lockedText;;)
    {
        // For "a,b" the first pass finds the comma at 1, adds "a" and keeps "b"; the second finds
        // none, adds "b" and stops.
        const auto comma = rest.indexOf (kLockedSeparator);
        const auto id = comma < 0 ? rest : rest.substring (0, comma);
        {
            const juce::ScopedLock sl (presetManager.lock);
            presetManager.lockedIds.addIfNotAlreadyThere (id);
        }
        if (comma < 0)
            break;
        rest = rest.substring (comma + 1);
    }
}

bool LarchmereEffectsAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    // Mono to mono and stereo to stereo pass; mono to stereo is refused, as are disabled buses.
    return in == out && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

void LarchmereEffectsAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // May run on the audio thread: only a store and an atomic trigger here.
    lastCoupledChange.store (parameterID == larchmere::ParameterIds::masterBypass ? kBypassChangedLast
                                                                                  : kEchoChangedLast,
                             std::memory_order_relaxed);
    // Triggers that arrive before the callback runs merge into one, so if both switches moved, the
    // later one decides.
    triggerAsyncUpdate();
}

void LarchmereEffectsAudioProcessor::handleAsyncUpdate()
{
    auto* echoOn = parameters.getParameter (larchmere::ParameterIds::delayOn);
    auto* bypass = parameters.getParameter (larchmere::ParameterIds::masterBypass);
    if (echoOn == nullptr || bypass == nullptr)
        return;

    // getValue is normalised to 0..1, so 0.5 splits off from on.
    const auto on = echoOn->getValue() >= 0.5f;
    const auto bypassed = bypass->getValue() >= 0.5f;
    // Differing states are already complementary. This also ends the cycle: the correction below
    // notifies parameterChanged again, and the update that follows returns here.
    if (on != bypassed)
        return;

    // The parameter that did not change last follows the one that did.
    const auto echoFollowsBypass = lastCoupledChange.load (std::memory_order_relaxed) == kBypassChangedLast;
    auto* toCorrect = echoFollowsBypass ? echoOn : bypass;
    // Example: echo on, then bypass switched on. Both are true and bypass changed last, so the
    // echo gets 0. Had the echo been switched on during bypass, bypass would get 0 instead.
    const auto target = echoFollowsBypass ? (bypassed ? 0.0f : 1.0f) : (on ? 0.0f : 1.0f);

    // The gesture brackets the change so that a host recording automation sees a complete edit.
    toCorrect->beginChangeGesture();
    toCorrect->setValueNotifyingHost (target);
    toCorrect->endChangeGesture();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LarchmereEffectsAudioProcessor();
}
