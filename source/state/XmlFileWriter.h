#pragma once

// Writes an XML document (a preset, the editor's settings) so that a save
// either replaces the old file with the whole new one or leaves the old file
// exactly as it was, through AtomicFileOutput: the text goes to a temporary
// file created afresh beside the target, is checked on disk, and only then
// renamed over the target in one step, so a link planted in the folder never
// turns a save into a write to some other file of the user's.

#include <juce_core/juce_core.h>

namespace larchmere
{
class XmlFileWriter
{
public:
    // True when `target` now holds the whole document. On false the target
    // is untouched and no temporary file is left behind.
    static bool write (const juce::XmlElement& document, const juce::File& target);
};
} // namespace larchmere
