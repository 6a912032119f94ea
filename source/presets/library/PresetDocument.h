#pragma once

// The preset file's format: a "LarchmerePreset" root naming the product and
// the preset, around the plug-in's saved state without the master bypass
// (a preset never switches the plug-in off). A document from a sibling
// product is read by parameter ID instead of restored as a whole: its values
// are migrated, taken where the ID and the range are ours, and clamped.

#include "state/StateXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

namespace larchmere::presets
{
class PresetDocument
{
public:
    static constexpr const char* kRootTag = "LarchmerePreset";
    static constexpr const char* kProductAttribute = "product";
    static constexpr const char* kNameAttribute = "name";

    // A parameter's value from a sibling's document, normalised for ours.
    struct SiblingValue
    {
        juce::RangedAudioParameter* parameter = nullptr;
        float normalised = 0.0f;
    };

    // The document in `file`, or nothing when the file is unreadable, too
    // large, not well-formed or not a preset of the family. A document
    // without a name takes the file's.
    static std::optional<PresetDocument> read (const juce::File& file);

    // The document that saves `state` as the preset `name` of `product`.
    static juce::XmlElement create (const juce::String& product, const juce::String& name, juce::XmlElement state);

    // The values a sibling's state gives our parameters, after migrating it
    // to `stateVersion`. The master bypass is never among them.
    static std::vector<SiblingValue> siblingValues (juce::XmlElement& state,
                                                    juce::AudioProcessorValueTreeState& tree,
                                                    int stateVersion,
                                                    const StateMigration& migrate);

    juce::String product;
    juce::String name;
    std::unique_ptr<juce::XmlElement> state;
};
} // namespace larchmere::presets
