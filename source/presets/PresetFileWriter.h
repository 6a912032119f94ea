#pragma once

// Writes a preset document so that a save either replaces the old file with
// the whole new one or leaves the old file exactly as it was: the text goes
// to a temporary file beside the target, is checked on disk, and only then
// renamed over the target in one step.

#include <juce_core/juce_core.h>

namespace larchmere::presets
{
class PresetFileWriter
{
public:
    // The temporary file a save of `target` writes first: hidden, in the
    // same folder, so that the final rename stays on one file system.
    static juce::File temporaryFileFor (const juce::File& target);

    // True when `target` now holds the whole document. On false the target
    // is untouched and no temporary file is left behind.
    static bool write (const juce::XmlElement& document, const juce::File& target);
};
} // namespace larchmere::presets
