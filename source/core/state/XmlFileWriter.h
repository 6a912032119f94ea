#pragma once

// Writes an XML document (a preset, the editor's settings) so that a save
// either replaces the old file with the whole new one or leaves the old file
// exactly as it was: the text goes to a temporary file beside the target, is
// checked on disk, and only then renamed over the target in one step.
//
// The temporary file is created afresh under a random name: creating it
// fails rather than opening anything already there, a symbolic link
// included, so nobody who can write in the folder can plant a link that
// turns a save into a write to some other file of the user's
// (ExclusiveTemporaryFile).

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
