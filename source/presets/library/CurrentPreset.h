#pragma once

// The current preset: its name, where it came from (a factory index or a
// file), the values the parameters had when it became current, which tell
// whether the user has changed anything since, and the parameters locked
// against preset changes. The preset bar shows it, the host's program list
// and the saved state read it, and the PresetManager records it anew
// whenever it applies, loads, saves or restores a preset.
//
// Hosts read and change it from threads of their own, so one lock guards all
// of it. The lock is held only to copy or compare, never while parameter
// values are set or files are read, and other parts read the preset as one
// snapshot rather than field by field.

#include "presets/library/PresetEntry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace larchmere::presets
{
class PresetManager;

class CurrentPreset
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

    // Compares the values of `parameters`, in this order, with those they
    // had when a preset became current.
    explicit CurrentPreset (juce::Array<juce::RangedAudioParameter*> parameters);

    Snapshot getSnapshot() const;
    juce::String getName() const;

    // Whether any parameter but the master bypass and the locked ones has
    // moved since the preset became current; false without a current preset.
    bool isModified() const;

    // The factory preset's index while one is current and unchanged, else -1.
    int getUnmodifiedFactoryIndex() const;

    // Whether `entry` is the current preset: a factory entry by its index, a
    // file by its path, case ignored.
    bool matches (const PresetEntry& entry) const;

    // Locked parameters keep their values when a preset is applied or loaded.
    // IDs compare case-sensitively.
    void setLocked (const juce::String& parameterId, bool locked);
    bool isLocked (const juce::String& parameterId) const;
    // Replaces the whole set in one step: a preset applied meanwhile never
    // finds the locks half cleared.
    void setLockedIds (juce::StringArray parameterIds);

    // No preset is current any more (its file was deleted, say); the locks
    // stay.
    void clear();

private:
    // Only the manager records what is current: it does so while holding
    // its restore lock, so that the values taken are those of the preset.
    friend class PresetManager;

    // Records a preset with the values the parameters have now.
    void set (const juce::String& name, int factoryIndex, const juce::String& file);
    // Forgets the values, so the preset reads as modified until the next set.
    void markModified();

    std::vector<float> readNormalisedValues() const;

    const juce::Array<juce::RangedAudioParameter*> parameters;

    // Everything below is read and changed only while holding `lock`, which
    // is re-entrant: isModified asks isLocked while holding it.
    juce::CriticalSection lock;
    juce::String name;
    int factoryIndex = -1;
    juce::String file;
    juce::StringArray lockedIds;
    std::vector<float> valuesWhenCurrent; // normalised, in parameter order; empty once marked modified
};
} // namespace larchmere::presets
