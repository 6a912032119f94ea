#pragma once

// The presets that ship with the plug-in. A preset lists only the parameters
// it sets; applying it puts every other parameter back to its default.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace larchmere::presets
{
struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values; // (parameter ID, plain value), in applying order
};

std::vector<FactoryPreset> createFactoryPresets();
} // namespace larchmere::presets
