#pragma once

// Keeper of presets: the factory list, the current preset with the values
// that tell whether the user has changed anything since it was loaded, the
// parameters locked against preset changes, and loading and saving through
// the preset library and the preset document. It writes parameters only as
// complete host gestures, so hosts record preset changes like knob moves.
// The current-preset bookkeeping sits behind a private lock; other parts
// read it as one snapshot, never field by field.

#include "core/state/StateXml.h"
#include "presets/library/FactoryPresets.h"
#include "presets/library/PresetEntry.h"
#include "presets/library/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace larchmere::presets
{
class PresetManager
{
public:
    // The current preset as one consistent reading.
    struct Snapshot
    {
        juce::String name;     // empty when there is no current preset
        int factoryIndex = -1; // -1 unless a factory preset is current
        juce::String file;     // the loaded or saved file, as recorded
        bool modified = false;
        juce::StringArray lockedIds;
    };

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
    const juce::StringArray& getSiblingProducts() const noexcept { return siblingProducts; }
    int getStateVersion() const noexcept { return stateVersion; }

    void applyFactory (int index);
    bool isModified() const;
    void setCurrent (const juce::String& name, int factoryIndex, const juce::String& file);
    // Records `name` as current with the values it has now: a factory
    // preset by its index, any other name with its user file.
    void restoreCurrent (const juce::String& name, bool modified);
    // The same with the user file already found by findUserFileFor, so that
    // a caller holding restoreLock does no file-system work under it.
    void restoreCurrent (const juce::String& name, bool modified, const juce::String& userFile);
    // The file of the user preset a restored name points to; empty for a
    // factory preset's name or when there is none. Lists the preset folders.
    juce::String findUserFileFor (const juce::String& name) const;

    // Name, file, modified flag and locks read in one hold of the lock, so
    // that what is saved together was also current together.
    Snapshot getSnapshot() const;
    juce::String getCurrentName() const;

    void setParameterLocked (const juce::String& parameterId, bool locked);
    bool isParameterLocked (const juce::String& parameterId) const;
    // Replaces the whole set in one step: a preset applied meanwhile never
    // finds the locks half cleared.
    void setLockedParameters (juce::StringArray parameterIds);

    juce::Array<juce::RangedAudioParameter*> getRangedParameters() const;

    // Preset files, kept by the library. Change the root only before the
    // manager is in use.
    const PresetLibrary& getLibrary() const noexcept { return library; }
    const juce::File& getPresetsRoot() const noexcept { return library.getRoot(); }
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
    bool isCurrentPreset (const PresetEntry& entry) const;
    juce::String getCurrentUserPresetFile() const;
    // The current preset's name with getCurrentUserPresetFile(), read in one
    // hold of the lock so that a host's program change cannot pair one
    // preset's name with another's file. The file system is asked outside it.
    PresetEntry getCurrentUserPreset() const;
    static juce::String sanitisePresetName (const juce::String& typedName)
    {
        return PresetLibrary::sanitiseName (typedName);
    }

    // Host program interface: the factory presets are the host's programs.
    int getNumPrograms() const noexcept { return juce::jmax (1, getNumFactoryPresets()); }
    int getCurrentProgram() const;
    void setCurrentProgram (int index);
    juce::String getProgramName (int index) const;

    // Held for the whole of every restore of parameter values (a host's
    // state, a preset file, a factory preset), so two restores on different
    // threads never interleave. Taken before `lock` or the tree's lock and
    // never while holding either; the audio thread never takes it.
    juce::CriticalSection restoreLock;

private:
    int factoryIndexNamed (const juce::String& name) const;
    std::vector<float> readNormalisedValues() const;
    static void setNormalised (juce::RangedAudioParameter& parameter, float target);
    juce::String writePresetFile (const juce::String& name, const juce::File& file);
    static juce::String saveFailedMessage (const juce::File& file);
    float currentPlainValue (const juce::RangedAudioParameter& parameter) const;
    void keepCurrentValue (juce::XmlElement& state, const juce::RangedAudioParameter& parameter) const;
    void restoreSameProductState (juce::XmlElement state);
    void applySiblingValues (juce::XmlElement& state);
    void clearCurrent();
    void notifyPresetChanged();

    juce::AudioProcessorValueTreeState& tree;
    StateMigration migrate;
    const int stateVersion;
    const juce::String productName;
    juce::StringArray siblingProducts;
    const std::vector<FactoryPreset> factoryPresets;
    PresetLibrary library;

    // The current-preset bookkeeping below is read and changed only while
    // holding `lock`.
    juce::CriticalSection lock;
    juce::String currentName;
    int currentFactoryIndex = -1;
    juce::String currentFile;
    juce::StringArray lockedIds;
    std::vector<float> valuesWhenCurrent; // normalised, in parameter order; empty once marked modified
};
} // namespace larchmere::presets
