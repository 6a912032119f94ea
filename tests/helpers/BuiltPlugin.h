/*
 * Scans the bundle for plug-in types and creates an instance of the first, returning its
 * description, the owned instance and any error text together.
 */
#pragma once

// Loads the built VST3 bundle through JUCE's VST3 hosting, as a DAW would.

#include "helpers/JuceTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace larchmere::test
{
struct BuiltPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

inline BuiltPlugin loadBuiltVst3 (double sampleRate = 48000.0, int blockSize = 512)
{
    initialiseJuce();
    BuiltPlugin plugin;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, LARCHMERE_VST3_BUNDLE);
    // Indexing an empty OwnedArray gives null, so the dereference below relies on this early
    // return, which leaves instance null.
    if (types.isEmpty())
    {
        plugin.error = "no plug-in found in " LARCHMERE_VST3_BUNDLE;
        return plugin;
    }
    // Copied by value because the array deletes its descriptions when this function returns.
    plugin.description = *types[0];
    plugin.instance = format.createInstanceFromDescription (plugin.description, sampleRate, blockSize, plugin.error);
    return plugin;
}
} // namespace larchmere::test
