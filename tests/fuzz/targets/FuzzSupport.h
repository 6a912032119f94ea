#pragma once

// Shared by the fuzz targets. Each target defines LLVMFuzzerTestOneInput and
// larchmereFuzzSeeds(), the valid inputs its corpus starts from, made by our
// own code. A broken promise stops the run with abort(), which libFuzzer (and
// the corpus replay) reports as a crash together with the input.

#include "processor/LarchmereEffectsAudioProcessor.h"

#include "helpers/ScratchFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
std::vector<std::string> larchmereFuzzSeeds();

namespace larchmere::fuzz
{
// This process's scratch folder. The instances that use it live until the
// process ends and are never destroyed; the folder is a static of its own,
// so it is removed as the process exits (after a corpus replay, or when
// libFuzzer finishes its runs).
inline const juce::File& processScratchFolder()
{
    static const test::ScratchFolder scratch { "fuzz" };
    return scratch.folder;
}

// Points HOME at a folder inside the scratch folder before any plug-in code
// runs: the plug-in and the framework find settings, presets and the user's
// folder list below HOME, and a fuzz run must meet none of the user's.
inline bool useScratchHome()
{
    const auto home = processScratchFolder().getChildFile ("home");
    home.createDirectory();
    return setenv ("HOME", home.getFullPathName().toRawUTF8(), 1) == 0;
}

inline void require (bool promiseKept, const char* what)
{
    if (promiseKept)
        return;
    std::fprintf (stderr, "broken promise: %s\n", what);
    std::abort();
}

// The input as text. The bytes are copied into a terminated string first,
// the way every real caller hands text over.
inline juce::String textOf (const uint8_t* data, size_t size)
{
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    return juce::String::fromUTF8 (bytes.c_str(), int (bytes.size()));
}

// One plug-in for the whole run, with JUCE started and its presets in a
// scratch folder. Both live until the process ends: libFuzzer leaves
// through exit(), and tearing JUCE down from there is not safe.
class FuzzPlugin
{
public:
    static FuzzPlugin& get()
    {
        static auto* instance = new FuzzPlugin();
        return *instance;
    }

    // Every parameter back to its default and nothing locked, so that each
    // input starts from the same place and a crash replays alone.
    void resetToDefaults()
    {
        auto& presets = processor.presetManager;
        presets.getCurrentPreset().setLockedIds ({});
        for (auto* parameter : presets.getRangedParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        presets.getCurrentPreset().clear();
    }

    // Every parameter finite and inside 0..1 in its normalised form.
    void requireParametersInRange() const
    {
        for (auto* parameter : processor.presetManager.getRangedParameters())
        {
            const auto value = parameter->getValue();
            require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "parameter inside its range");
        }
    }

    std::vector<float> normalisedValues() const
    {
        std::vector<float> values;
        for (auto* parameter : processor.presetManager.getRangedParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    juce::File ownPresetsFolder() const
    {
        return processor.presetManager.getPresetsFolder (LarchmereEffectsAudioProcessor::productName);
    }

    const bool homeIsScratch = useScratchHome();
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File presetsRoot = processScratchFolder().getChildFile ("presets");
    LarchmereEffectsAudioProcessor processor;

private:
    FuzzPlugin()
    {
        processor.presetManager.setPresetsRoot (presetsRoot);
        ownPresetsFolder().createDirectory();
    }
};
} // namespace larchmere::fuzz
