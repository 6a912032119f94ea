// A preset file as it might arrive from a download or a damaged disk, in
// this product's own folder. Files claiming to come from a sibling product
// take the value-by-value path. A file is either used or refused with
// nothing changed; the bypass and a locked parameter never move.

#include "fuzz/targets/FuzzSupport.h"

#include "state/ParameterIds.h"

#include <fstream>

namespace
{
using larchmere::fuzz::FuzzPlugin;
using larchmere::fuzz::require;
namespace ids = larchmere::ParameterIds;

juce::File fuzzedFile()
{
    return FuzzPlugin::get().ownPresetsFolder().getChildFile ("Fuzzed.larchmere-preset");
}

// The bypass on and the mix locked at a value no preset uses, so that a file
// that moved either would show it.
void setUpLockedAndBypassed (LarchmereEffectsAudioProcessor& processor)
{
    auto& tree = processor.parameters;
    tree.getParameter (ids::masterBypass)->setValueNotifyingHost (1.0f);
    auto* mix = tree.getParameter (ids::delayMix);
    mix->setValueNotifyingHost (mix->convertTo0to1 (37.0f));
    processor.presetManager.getCurrentPreset().setLocked (ids::delayMix, true);
}

std::string savedPreset (const juce::String& name)
{
    auto& presets = FuzzPlugin::get().processor.presetManager;
    require (presets.savePreset (name).isEmpty(), "seed preset saved");
    const auto file = FuzzPlugin::get().ownPresetsFolder().getChildFile (name + ".larchmere-preset");
    const auto text = file.loadFileAsString().toStdString();
    file.deleteFile();
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& plugin = FuzzPlugin::get();
    auto& presets = plugin.processor.presetManager;
    plugin.resetToDefaults();
    setUpLockedAndBypassed (plugin.processor);

    const auto file = fuzzedFile();
    {
        std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (data), std::streamsize (size));
    }

    const auto before = plugin.normalisedValues();
    const auto bypass = plugin.processor.parameters.getParameter (ids::masterBypass)->getValue();
    const auto mix = plugin.processor.parameters.getParameter (ids::delayMix)->getValue();

    const auto loaded = presets.loadPresetFile (file);
    plugin.requireParametersInRange();
    require (juce::exactlyEqual (plugin.processor.parameters.getParameter (ids::masterBypass)->getValue(), bypass),
             "bypass kept");
    require (juce::exactlyEqual (plugin.processor.parameters.getParameter (ids::delayMix)->getValue(), mix),
             "locked mix kept");
    if (loaded)
    {
        require (presets.getCurrentPreset().getSnapshot().file == file.getFullPathName(),
                 "a loaded file becomes current");
    }
    else
    {
        require (plugin.normalisedValues() == before, "a refused file changes nothing");
        require (presets.getCurrentPreset().getName().isEmpty(), "a refused file does not become current");
    }
    return 0;
}

std::vector<std::string> larchmereFuzzSeeds()
{
    auto& plugin = FuzzPlugin::get();
    auto& presets = plugin.processor.presetManager;
    std::vector<std::string> seeds;

    plugin.resetToDefaults();
    seeds.push_back (savedPreset ("Default Copy"));

    presets.applyFactory (4);
    const auto dubEcho = savedPreset ("Dub Echo Copy");
    seeds.push_back (dubEcho);

    // The same file from a sibling product, and an older one whose ducking
    // is migrated.
    seeds.push_back (juce::String (dubEcho).replace ("Larchmere Tape Delay", "Larchmere Reverb").toStdString());
    seeds.push_back (juce::String (dubEcho).replace ("stateVersion=\"13\"", "stateVersion=\"11\"").toStdString());
    plugin.resetToDefaults();
    return seeds;
}
