#pragma once

// Writes a file whole or not at all: the bytes go to a temporary file beside
// the target, which is renamed over the target in one step only once every
// byte is on disk, so a save or a render that fails part-way never leaves a
// truncated file where the user expects a whole one. The temporary file is
// created exclusively under a random name (ExclusiveTemporaryFile), so a link
// planted in the folder cannot redirect the write, and it is removed unless
// committed. Preset and settings files (XmlFileWriter) and every file the
// renderer writes go through here; each caller words its own messages.

#include "state/DescriptorOutputStream.h"
#include "state/ExclusiveTemporaryFile.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace larchmere
{
class AtomicFileOutput
{
public:
    enum class Outcome
    {
        written,      // the target now holds the whole file
        notOpened,    // no temporary file was made
        incomplete,   // a write failed or the file on disk is not all of it
        targetExists, // left alone, as asked
        notMoved      // the rename over the target failed (getRenameError says why)
    };

    // The temporary file's name starts with `temporaryPrefix`: hidden, and
    // not ending in an extension that a listing of the folder looks for.
    AtomicFileOutput (const juce::File& target, const juce::String& temporaryPrefix);
    ~AtomicFileOutput();

    // Creates the temporary file; false when the folder takes no new file.
    bool open();

    // The stream to write to; the caller may hand it to an owner (such as an
    // audio writer) with releaseStream() and must then destroy that owner
    // before commit(). The stream stays valid until then.
    DescriptorOutputStream* getStream() noexcept { return stream.get(); }
    std::unique_ptr<DescriptorOutputStream> releaseStream() noexcept { return std::move (stream); }

    // Moves the finished file into place. Without `replaceExisting`, an
    // existing target is left alone.
    Outcome commit (bool replaceExisting);

    const juce::File& getTarget() const noexcept { return target; }
    // The system's error number of a rename that failed.
    int getRenameError() const noexcept { return renameError; }

private:
    bool isWholeOnDisk() const;

    juce::File target;
    juce::String prefix;
    DescriptorOutputStream::Record record;
    std::unique_ptr<ExclusiveTemporaryFile> temporary;
    std::unique_ptr<DescriptorOutputStream> stream;
    int renameError = 0;

    JUCE_DECLARE_NON_COPYABLE (AtomicFileOutput)
};
} // namespace larchmere
