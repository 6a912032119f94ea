/*
 * Maps the host's program numbers straight onto factory preset indices, turning the -1 for "no
 * unchanged factory preset" into 0.
 */
#include "presets/library/HostPrograms.h"

namespace larchmere::presets
{
int HostPrograms::getNumPrograms() const noexcept
{
    return juce::jmax (1, presets.getNumFactoryPresets());
}

int HostPrograms::getCurrentProgram() const
{
    return juce::jmax (0, presets.getCurrentPreset().getUnmodifiedFactoryIndex());
}

void HostPrograms::setCurrentProgram (int index)
{
    if (index != getCurrentProgram())
        presets.applyFactory (index);
}

juce::String HostPrograms::getProgramName (int index) const
{
    const auto& factory = presets.getFactoryPresets();
    // Tested while still signed, since -1 cast to size_t would become a huge index.
    if (index < 0 || index >= int (factory.size()))
        return {};
    return factory[size_t (index)].name;
}
} // namespace larchmere::presets
