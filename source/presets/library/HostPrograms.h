#pragma once

// The factory presets as the host's program list: how many there are, their
// names, which one is current and what selecting one does. A factory preset
// counts as the current program only while it is unchanged, so a host that
// selects the program it is shown after the user changed a preset reapplies
// nothing; any other preset reads as program 0, and selecting program 0 then
// does nothing either. Renaming a program is not offered.

#include "presets/library/PresetManager.h"

#include <juce_core/juce_core.h>

namespace larchmere::presets
{
class HostPrograms
{
public:
    explicit HostPrograms (PresetManager& presetManager) noexcept : presets (presetManager) {}

    // At least one, as hosts expect.
    int getNumPrograms() const noexcept;
    int getCurrentProgram() const;
    // Applies the factory preset unless it is the current program already.
    void setCurrentProgram (int index);
    // Empty for an index outside the list.
    juce::String getProgramName (int index) const;

private:
    PresetManager& presets;
};
} // namespace larchmere::presets
