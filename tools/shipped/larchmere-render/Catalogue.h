#pragma once

// The texts of --list-presets and --list-params, read from a live processor
// so they always match what the plug-in publishes.

#include "processor/LarchmereEffectsAudioProcessor.h"

class Catalogue
{
public:
    static juce::String presets (const LarchmereEffectsAudioProcessor& processor);
    static juce::String parameters (LarchmereEffectsAudioProcessor& processor);
};
