#pragma once

// Keeper of presets: the factory list, the current preset with the snapshot
// that tells whether the user has changed anything since it was loaded, and
// the parameters locked against preset changes. It writes parameters only as
// complete host gestures, so hosts record preset changes like knob moves.

#include "presets/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace larchmere::presets
{
class PresetManager
{
public:
    using MigrationFunction = std::function<void (juce::XmlElement&, int)>;

    PresetManager (juce::AudioProcessorValueTreeState& parameterTree,
                   MigrationFunction migration,
                   int stateVersion,
                   const juce::String& productName,
                   const juce::StringArray& productFamily,
                   std::vector<FactoryPreset> factoryPresets);

    // Called after the user changed the current preset from the preset bar.
    std::function<void()> onPresetChanged;

    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return factoryPresets; }
    int getNumFactoryPresets() const noexcept { return int (factoryPresets.size()); }
    const juce::String& getProductName() const noexcept { return productName; }
    const juce::StringArray& getSiblingProducts() const noexcept { return siblingProducts; }
    int getStateVersion() const noexcept { return stateVersion; }

    void applyFactory (int index);
    bool isModified() const;
    void setCurrent (const juce::String& name, int factoryIndex, const juce::String& file);
    void restoreCurrent (const juce::String& name, bool modified);

    void setParameterLocked (const juce::String& parameterId, bool locked);
    bool isParameterLocked (const juce::String& parameterId) const;

    juce::Array<juce::RangedAudioParameter*> getRangedParameters() const;

    // Host program interface: the factory presets are the host's programs.
    int getNumPrograms() const noexcept { return juce::jmax (1, getNumFactoryPresets()); }
    int getCurrentProgram() const;
    void setCurrentProgram (int index);
    juce::String getProgramName (int index) const;

    // The current-preset bookkeeping, guarded by `lock`. Other parts read and
    // change these only while holding it.
    juce::CriticalSection lock;
    juce::String currentName;
    int currentFactoryIndex = -1;
    juce::String currentFile;
    juce::StringArray lockedIds;
    std::vector<float> snapshot;

private:
    std::vector<float> readNormalisedValues() const;
    static void setNormalised (juce::RangedAudioParameter& parameter, float target);
    juce::String findPresetFileNamed (const juce::String& name) const;

    juce::AudioProcessorValueTreeState& tree;
    MigrationFunction migrate;
    const int stateVersion;
    const juce::String productName;
    juce::StringArray siblingProducts;
    const std::vector<FactoryPreset> factoryPresets;
};
} // namespace larchmere::presets
