#pragma once

// What the saved state keeps about presets beside the parameter values, as
// attributes of its root: the current preset's name, whether it has been
// changed since it was loaded, and the parameters locked against preset
// loads. Everything read passes the text gate, since a state blob comes from
// outside.

#include <juce_core/juce_core.h>

namespace larchmere
{
struct PresetAttributes
{
    juce::String presetName;
    bool modified = false;
    juce::StringArray lockedIds;

    void writeTo (juce::XmlElement& stateRoot) const;

    // Missing attributes read as no preset, unmodified and nothing locked.
    // The locked list keeps each ID once, in the order first written.
    static PresetAttributes readFrom (const juce::XmlElement& stateRoot);
};
} // namespace larchmere
