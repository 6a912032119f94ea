#pragma once

// One entry of the combined preset list: a factory preset or a preset file,
// with the group the preset bar files it under.

#include <juce_core/juce_core.h>

namespace larchmere::presets
{
struct PresetEntry
{
    // The groups of our own presets; a sibling product's files go under its name.
    static constexpr const char* kFactoryGroup = "Factory";
    static constexpr const char* kUserGroup = "User";

    juce::String name;     // factory preset name, or the file name without extension
    int factoryIndex = -1; // position in the factory list; -1 for a file
    juce::String file;     // full path of the preset file; empty for a factory preset
    juce::String group;    // "Factory", "User", or the sibling product whose folder holds the file

    bool isFactory() const noexcept { return factoryIndex >= 0; }
};
} // namespace larchmere::presets
