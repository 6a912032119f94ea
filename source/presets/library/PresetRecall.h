#pragma once

// Writes a preset's values to the parameters: a factory preset over the
// defaults, a preset file of our own as a whole state, a sibling product's
// file value by value. The master bypass and the locked parameters keep
// their values whatever the preset says, and every change is a complete host
// gesture, so hosts record preset changes like knob moves. A state the host
// saved is restored whole.
//
// It only writes values; the PresetManager decides when, holds the restore
// lock meanwhile and records the preset as current afterwards.

#include "presets/library/CurrentPreset.h"
#include "presets/library/FactoryPresets.h"
#include "state/StateXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace larchmere::presets
{
class PresetRecall
{
public:
    // The locks are read from `current`; `parameters` are the tree's ranged
    // parameters in the processor's order.
    PresetRecall (juce::AudioProcessorValueTreeState& tree,
                  juce::Array<juce::RangedAudioParameter*> parameters,
                  const CurrentPreset& current,
                  StateMigration migration,
                  int stateVersion);

    // Every parameter to its default, then the preset's values on top.
    void applyFactory (const FactoryPreset& preset) const;

    // A state the host saved, migrated and restored whole: a project sets
    // every value, the locked ones and the bypass included.
    void restoreHostValues (juce::XmlElement state) const;

    // A preset file's state written by this product, migrated and restored
    // whole but for the bypass and the locked parameters.
    void restoreOwnState (juce::XmlElement state) const;

    // The values a sibling product's state gives parameters of ours; the
    // rest keep theirs.
    void applySiblingValues (juce::XmlElement& state) const;

private:
    bool isKept (const juce::RangedAudioParameter& parameter) const;
    void keepCurrentValue (juce::XmlElement& state, const juce::RangedAudioParameter& parameter) const;
    static void setNormalised (juce::RangedAudioParameter& parameter, float target);

    juce::AudioProcessorValueTreeState& tree;
    const juce::Array<juce::RangedAudioParameter*> parameters;
    const CurrentPreset& current;
    const StateMigration migrate;
    const int stateVersion;
};
} // namespace larchmere::presets
