#include "state/PluginState.h"

#include "state/PresetAttributes.h"
#include "state/UntrustedText.h"
#include "state/XmlPreflight.h"

#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

namespace larchmere
{
namespace
{
constexpr const char* kVersionAttribute = StateXml::kVersionAttribute;
constexpr const char* kIdAttribute = StateXml::kIdAttribute;
constexpr const char* kValueAttribute = StateXml::kValueAttribute;
constexpr const char* kParamTag = StateXml::kParamTag;
constexpr int kVersionWhenMissing = 1;

// Our documents nest two levels deep, hold a few dozen elements and carry
// at most four attributes on one; a sibling edition's state a few hundred
// of each. Anything far beyond that is hostile.
constexpr XmlPreflight::Limits kDocumentLimits { 64, 4096, 64, 8192 };

// A saved state is a few kilobytes; a blob of text far larger is not ours.
constexpr size_t kMaxStateTextBytes = 1 << 20;

// Version 1 listed "1/4T" before "1/8D"; version 2 swapped them.
constexpr int kNoteSwapStep = 1;
constexpr double kSwappedNoteA = 3.0;
constexpr double kSwappedNoteB = 4.0;

// Version 12 turned the duck amount (0..100 %) into a threshold (-40..0 dB).
constexpr int kDuckThresholdStep = 11;
constexpr double kMaxDuckPercent = 100.0;
constexpr double kDecibelsPerDuckPercent = -0.4;

const char* const kNoteIds[] = { "delayNote", "tremoloNote" };
const char* const kDuckIds[] = { "delayDuck", "reverbDuck" };

// An attribute read as a number the way the framework reads it, but with an
// exponent too long for its reader bounded first.
double readNumberAttribute (const juce::XmlElement& element, const char* name, double valueWhenMissing)
{
    if (! element.hasAttribute (name))
        return valueWhenMissing;
    return withBoundedExponents (element.getStringAttribute (name)).getDoubleValue();
}

double roundHalfToEven (double value)
{
    const auto down = std::floor (value);
    const auto fraction = value - down;
    if (fraction < 0.5)
        return down;
    if (fraction > 0.5)
        return down + 1.0;
    return juce::exactlyEqual (std::fmod (down, 2.0), 0.0) ? down : down + 1.0;
}

bool hasFiniteValue (const juce::XmlElement& child)
{
    return child.hasAttribute (kValueAttribute) && std::isfinite (readValueAttribute (child, 0.0));
}

// The tree reads values as 32-bit floats, where a finite double beyond their
// range would arrive as infinity; such a value is clamped here instead.
void clampBeyondFloatRange (juce::XmlElement& child, const juce::RangedAudioParameter& parameter)
{
    const auto value = readValueAttribute (child, 0.0);
    if (std::abs (value) <= double (std::numeric_limits<float>::max()))
        return;
    const auto& range = parameter.getNormalisableRange();
    child.setAttribute (kValueAttribute, double (value < 0.0 ? range.start : range.end));
}

double plainDefault (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue());
    return double (range.snapToLegalValue (range.convertFrom0to1 (normalised)));
}

// The tree sends nothing when a restored value equals the current one after
// snapping, so a switch the host had left at 0.57 would go on reporting 0.57
// rather than the 1 just restored. Each parameter is set to the exact
// normalised form of its restored value.
void reportRestoredValues (juce::AudioProcessorValueTreeState& tree)
{
    for (auto* parameter : tree.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto* restored = ranged != nullptr ? tree.getRawParameterValue (ranged->getParameterID()) : nullptr;
        if (restored == nullptr)
            continue;
        const auto exact = ranged->convertTo0to1 (restored->load());
        if (! juce::exactlyEqual (ranged->getValue(), exact))
            ranged->setValueNotifyingHost (exact);
    }
}

void completeParameter (juce::XmlElement& xml, const juce::RangedAudioParameter& parameter)
{
    const auto& id = parameter.getParameterID();
    auto* child = StateXml::findChildWithId (xml, id);
    if (child != nullptr)
    {
        if (hasFiniteValue (*child))
        {
            // The tree reads the value text itself when it installs the state.
            child->setAttribute (kValueAttribute, withBoundedExponents (child->getStringAttribute (kValueAttribute)));
            clampBeyondFloatRange (*child, parameter);
            return;
        }
    }
    else
    {
        child = xml.createNewChildElement (kParamTag);
        child->setAttribute (kIdAttribute, id);
    }
    child->setAttribute (kValueAttribute, plainDefault (parameter));
}

// The parameter tree's state built from what we read and nothing else: the
// root attributes the plug-in writes, and for each parameter element its ID
// and value. The framework's own conversion would decode any attribute named
// "base64:..." at the size its text claims (one such attribute can ask for
// gigabytes or throw), so unknown attributes are never handed to it. Reads
// take an attribute's first occurrence and a parameter's first element, as
// the migration and the value checks do, so a damaged state that repeats
// either restores what was checked.
juce::ValueTree stateTreeFrom (const juce::XmlElement& xml)
{
    // In the document's own order, so that a state saved and restored again
    // writes the same text.
    const juce::StringArray rootAttributes { kVersionAttribute,
                                             PresetAttributes::kPresetAttribute,
                                             PresetAttributes::kPresetModifiedAttribute,
                                             PresetAttributes::kLockedAttribute };
    juce::ValueTree state (stateRootTag);
    for (int i = 0; i < xml.getNumAttributes(); ++i)
    {
        const auto name = xml.getAttributeName (i);
        if (rootAttributes.contains (name) && ! state.hasProperty (name))
            state.setProperty (name, xml.getAttributeValue (i), nullptr);
    }

    std::unordered_set<std::string> seenIds;
    for (const auto* child : xml.getChildIterator())
    {
        if (! child->hasAttribute (kIdAttribute))
            continue;
        const auto id = child->getStringAttribute (kIdAttribute);
        if (! seenIds.insert (id.toStdString()).second)
            continue;

        juce::ValueTree parameter (child->getTagName());
        parameter.setProperty (kIdAttribute, id, nullptr);
        if (child->hasAttribute (kValueAttribute))
            parameter.setProperty (kValueAttribute, child->getStringAttribute (kValueAttribute), nullptr);
        state.appendChild (parameter, nullptr);
    }
    return state;
}

void swapNoteIndices (juce::XmlElement& xml)
{
    for (auto* id : kNoteIds)
    {
        if (auto* child = StateXml::findChildWithId (xml, id))
        {
            const auto n = roundHalfToEven (readValueAttribute (*child, 0.0));
            if (juce::exactlyEqual (n, kSwappedNoteA) || juce::exactlyEqual (n, kSwappedNoteB))
                child->setAttribute (kValueAttribute, kSwappedNoteA + kSwappedNoteB - n);
        }
    }
}

void duckAmountToThreshold (juce::XmlElement& xml)
{
    for (auto* id : kDuckIds)
    {
        if (auto* child = StateXml::findChildWithId (xml, id))
        {
            const auto stored = readValueAttribute (*child, 0.0);
            const auto amount = stored < 0.0 ? 0.0 : juce::jmin (stored, kMaxDuckPercent);
            child->setAttribute (kValueAttribute, amount * kDecibelsPerDuckPercent);
        }
    }
}
} // namespace

int readStateVersion (const juce::XmlElement& xml, int newestVersion)
{
    // Read as a double and limited before the conversion, so that a huge or
    // negative number can neither overflow nor make the migration loop run
    // for billions of steps.
    const auto stored = std::trunc (readNumberAttribute (xml, kVersionAttribute, kVersionWhenMissing));
    if (std::isnan (stored) || stored < kVersionWhenMissing)
        return kVersionWhenMissing;
    if (stored > newestVersion)
        return newestVersion;
    return int (stored);
}

double readValueAttribute (const juce::XmlElement& element, double valueWhenMissing)
{
    return readNumberAttribute (element, kValueAttribute, valueWhenMissing);
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& untrustedText)
{
    const auto text = withWellFormedUtf8 (untrustedText);
    if (! XmlPreflight::accepts (text, kDocumentLimits))
        return nullptr;
    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
{
    constexpr int kHeaderBytes = 8;
    constexpr juce::uint32 kMagic = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= kHeaderBytes || juce::ByteOrder::littleEndianInt (data) != kMagic)
        return nullptr;

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return nullptr;

    const auto textBytes = size_t (juce::jmin (sizeInBytes - kHeaderBytes, length));
    if (textBytes > kMaxStateTextBytes)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + kHeaderBytes;
    return parseUntrustedXml (textFromUntrustedBytes (text, textBytes));
}

std::unique_ptr<juce::XmlElement> createStateXml (juce::AudioProcessorValueTreeState& tree, int version)
{
    auto xml = tree.copyState().createXml();
    if (xml != nullptr)
        xml->setAttribute (kVersionAttribute, version);
    return xml;
}

void restoreStateXml (juce::AudioProcessorValueTreeState& tree,
                      int version,
                      const StateMigration& migrate,
                      juce::XmlElement xml)
{
    if (! xml.getTagName().equalsIgnoreCase (stateRootTag))
        return;

    StateXml::migrate (xml, readStateVersion (xml, version), version, migrate);

    for (auto* parameter : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            completeParameter (xml, *ranged);

    xml.setAttribute (kVersionAttribute, version);
    tree.replaceState (stateTreeFrom (xml));
    reportRestoredValues (tree);
}

void migrateState (juce::XmlElement& xml, int step)
{
    if (step == kNoteSwapStep)
        swapNoteIndices (xml);
    else if (step == kDuckThresholdStep)
        duckAmountToThreshold (xml);
}
} // namespace larchmere
