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
    static constexpr const char* kPresetAttribute = "preset";
    static constexpr const char* kPresetModifiedAttribute = "presetModified";
    static constexpr const char* kLockedAttribute = "locked";

    // Far beyond any name a preset file or a factory preset can have, and
    // beyond the parameters any edition publishes: a state that asks for
    // more is read up to these bounds, so its work and what the preset bar
    // draws stay small.
    static constexpr size_t kMaxNameBytes = 255;
    static constexpr int kMaxLockedIds = 256;

    juce::String presetName;
    bool modified = false;
    juce::StringArray lockedIds;

    void writeTo (juce::XmlElement& stateRoot) const;

    // Missing attributes read as no preset, unmodified and nothing locked.
    // The locked list keeps each ID once, in the order first written, and
    // stops at kMaxLockedIds; the name is cut to kMaxNameBytes.
    static PresetAttributes readFrom (const juce::XmlElement& stateRoot);
};
} // namespace larchmere
