#pragma once

// Keeper of presets: the factory list, the current preset with the snapshot
// that tells whether the user has changed anything since it was loaded, the
// parameters locked against preset changes, and the preset files in the
// per-user folders of this product and its siblings. It writes parameters
// only as complete host gestures, so hosts record preset changes like knob
// moves. Files are never cached: every call reads the folders afresh, so the
// list follows whatever the user does in the file browser.

#include "presets/library/FactoryPresets.h"
#include "presets/library/PresetEntry.h"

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
                   std::vector<FactoryPreset> factoryPresets,
                   const juce::File& presetsRoot = defaultPresetsRoot());

    static constexpr const char* presetFileExtension = ".larchmere-preset";

    // "Larchmere DSP/Presets" in the per-user application-data folder (on
    // Linux ~/.config); an empty File when the system has no such folder.
    static juce::File defaultPresetsRoot();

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

    // Preset files. The root holds one subfolder per product; tests point it
    // at a scratch folder. Change it only before the manager is in use.
    const juce::File& getPresetsRoot() const noexcept { return presetsRoot; }
    void setPresetsRoot (const juce::File& root) { presetsRoot = root; }
    juce::File getPresetsFolder (const juce::String& product) const;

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
    static juce::String sanitisePresetName (const juce::String& typedName);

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

    // Held for the whole of every restore of parameter values (a host's
    // state, a preset file, a factory preset), so two restores on different
    // threads never interleave. Taken before `lock` or the tree's lock and
    // never while holding either; the audio thread never takes it.
    juce::CriticalSection restoreLock;

private:
    std::vector<float> readNormalisedValues() const;
    static void setNormalised (juce::RangedAudioParameter& parameter, float target);
    juce::String findPresetFileNamed (const juce::String& name) const;
    juce::String writePresetFile (const juce::String& name, const juce::File& file);
    static juce::String saveFailedMessage (const juce::File& file);
    void
    appendFolderEntries (std::vector<PresetEntry>& entries, const juce::File& folder, const juce::String& group) const;
    bool isInsideOwnFolder (const juce::File& file) const;
    float currentPlainValue (const juce::RangedAudioParameter& parameter) const;
    void keepCurrentValue (juce::XmlElement& state, const juce::RangedAudioParameter& parameter) const;
    void restoreSameProductState (juce::XmlElement state);
    void applySiblingValues (juce::XmlElement& state);
    void migrateToCurrentVersion (juce::XmlElement& state) const;
    void clearCurrent();
    void notifyPresetChanged();

    juce::AudioProcessorValueTreeState& tree;
    MigrationFunction migrate;
    const int stateVersion;
    const juce::String productName;
    juce::StringArray siblingProducts;
    const std::vector<FactoryPreset> factoryPresets;
    juce::File presetsRoot;
};
} // namespace larchmere::presets
