#pragma once

// A new, empty file created beside a target under a random hidden name, for
// writing a file whole and then renaming it over the target in one step.
//
// Creating it fails rather than opening anything already there, a symbolic
// link included, and the name comes from the system's random source, so
// nobody who can write in the folder can plant a link that turns the write
// into a write to some other file of the user's. The file is removed again
// unless it was renamed over its target.

#include <juce_core/juce_core.h>

#include <string>

namespace larchmere
{
class ExclusiveTemporaryFile
{
public:
    // Creates the file in `folder`, its name starting with `prefix`. On
    // failure isOpen() is false and nothing was created.
    ExclusiveTemporaryFile (const juce::File& folder, const juce::String& prefix);
    ~ExclusiveTemporaryFile();

    bool isOpen() const noexcept { return descriptor >= 0; }
    int getDescriptor() const noexcept { return descriptor; }
    const std::string& getPath() const noexcept { return path; }

    // Flushes the file to disk and closes it; true if nothing went wrong.
    bool close();

    // After close(): renames the file over `target`, replacing a file or a
    // symbolic link there rather than writing through it. True on success;
    // from then on the file is the target's and is no longer removed.
    bool renameOver (const juce::File& target);

private:
    int descriptor = -1;
    std::string path;
    bool renamed = false;

    JUCE_DECLARE_NON_COPYABLE (ExclusiveTemporaryFile)
};
} // namespace larchmere
