#pragma once

// Resolves "--preset NAME|INDEX|FILE" and applies it through the preset
// manager, exactly as choosing it in the preset bar would.

#include "presets/library/PresetManager.h"

class PresetChooser
{
public:
    static constexpr const char* kPresetFileExtension = ".larchmere-preset";

    // Returns an empty string on success, otherwise the message to show.
    static juce::String apply (larchmere::presets::PresetManager& manager, const juce::String& choice);

private:
    static juce::String applyFile (larchmere::presets::PresetManager& manager, const juce::File& file);
    static juce::String unknownPresetMessage (const larchmere::presets::PresetManager& manager,
                                              const juce::String& choice);
};
