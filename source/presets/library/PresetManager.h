#pragma once

// Keeper of presets: the factory list, applying and stepping through
// presets, saving, loading and deleting preset files, and restoring the
// host's saved state. What is current, and what is locked, is kept by
// CurrentPreset; the values are written by PresetRecall; the files are found
// by PresetLibrary and read and written as a PresetDocument; the factory list
// is the host's program list through HostPrograms.
//
// Every restore of parameter values (a host's state, a preset file, a
// factory preset) holds one private lock for its whole length, so two
// restores on different threads never interleave and the preset recorded
// afterwards is the one whose values are in place.

#include "presets/library/CurrentPreset.h"
#include "presets/library/FactoryPresets.h"
#include "presets/library/PresetEntry.h"
#include "presets/library/PresetLibrary.h"
#include "presets/library/PresetRecall.h"
#include "state/StateXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace larchmere::presets
{
class PresetManager
{
public:
    // The first factory preset, if there is one, starts as current with the
    // values the parameters have now; nothing is applied.
    PresetManager (juce::AudioProcessorValueTreeState& parameterTree,
                   StateMigration migration,
                   int stateVersion,
                   const juce::String& productName,
                   const juce::StringArray& productFamily,
                   std::vector<FactoryPreset> factoryPresets,
                   const juce::File& presetsRoot = defaultPresetsRoot());

    static constexpr const char* presetFileExtension = PresetLibrary::kFileExtension;

    static juce::File defaultPresetsRoot() { return PresetLibrary::defaultRoot(); }

    // Called after the user changed the current preset from the preset bar.
    std::function<void()> onPresetChanged;

    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return factoryPresets; }
    int getNumFactoryPresets() const noexcept { return int (factoryPresets.size()); }
    const juce::String& getProductName() const noexcept { return productName; }

    // The current preset and the locked parameters.
    CurrentPreset& getCurrentPreset() noexcept { return current; }
    const CurrentPreset& getCurrentPreset() const noexcept { return current; }

    // The processor's ranged parameters in its order: the ones presets set.
    const juce::Array<juce::RangedAudioParameter*>& getRangedParameters() const noexcept { return parameters; }

    void applyFactory (int index);

    // Restores a state the host saved (getStateInformation's document): the
    // values, the locks, and the preset that was current with its modified
    // flag. The preset folders are listed before the restore lock is taken,
    // so a slow disk never holds up a preset load on another thread.
    void restoreHostState (juce::XmlElement state);

    // Records `name` as current with the values it has now: a factory
    // preset by its index, any other name with its user file.
    void restoreCurrent (const juce::String& name, bool modified);

    // Preset files, kept by the library. Change the root only before the
    // manager is in use.
    const PresetLibrary& getLibrary() const noexcept { return library; }
    void setPresetsRoot (const juce::File& root) { library.setRoot (root); }
    juce::File getPresetsFolder (const juce::String& product) const { return library.getFolder (product); }

    std::vector<PresetEntry> getAllPresets() const;
    bool loadPresetFile (const juce::File& file);
    juce::String savePreset (const juce::String& name);
    // Saves over the current user preset's own file (SAVE with a user preset
    // current); the result is as for savePreset.
    juce::String savePresetInPlace();
    juce::String deletePresetFile (const PresetEntry& entry);
    void stepPreset (int direction);
    juce::String getCurrentUserPresetFile() const;
    // The current preset's name with getCurrentUserPresetFile(), read as one
    // snapshot so that a host's program change cannot pair one preset's name
    // with another's file. The file system is asked outside the lock.
    PresetEntry getCurrentUserPreset() const;
    static juce::String sanitisePresetName (const juce::String& typedName)
    {
        return PresetLibrary::sanitiseName (typedName);
    }

private:
    int factoryIndexNamed (const juce::String& name) const;
    // The file of the user preset a restored name points to; empty for a
    // factory preset's name or when there is none. Lists the preset folders.
    juce::String findUserFileFor (const juce::String& name) const;
    void restoreCurrent (const juce::String& name, bool modified, const juce::String& userFile);
    juce::String writePresetFile (const juce::String& name, const juce::File& file);
    static juce::String saveFailedMessage (const juce::File& file);
    void notifyPresetChanged();

    juce::AudioProcessorValueTreeState& tree;
    const int stateVersion;
    const juce::String productName;
    const juce::StringArray siblingProducts;
    const std::vector<FactoryPreset> factoryPresets;
    const juce::Array<juce::RangedAudioParameter*> parameters;
    PresetLibrary library;
    CurrentPreset current;
    PresetRecall recall;

    // Held for the whole of every restore of parameter values. Taken before
    // the current preset's lock or the tree's lock and never while holding
    // either; the audio thread never takes it.
    juce::CriticalSection restoreLock;
};
} // namespace larchmere::presets
