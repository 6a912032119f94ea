#pragma once

// Writes a file under a temporary name in the same folder and renames it over
// the real name only when everything was written, so an interrupted or
// failed render never leaves a truncated file where the user expects a whole
// one. The temporary file is created exclusively under a random name (see
// ExclusiveTemporaryFile), so a link planted in the output folder cannot
// redirect the write, and it is removed unless committed.

#include "DescriptorOutputStream.h"

#include "core/state/ExclusiveTemporaryFile.h"

#include <juce_core/juce_core.h>

#include <memory>

class AtomicFileOutput
{
public:
    explicit AtomicFileOutput (const juce::File& target);
    ~AtomicFileOutput();

    // Creates the temporary file. Returns the message to show, or an empty string.
    juce::String open();

    // The stream to write to; the caller may hand it to an owner (such as an
    // audio writer) with releaseStream() and must then destroy that owner
    // before commit(). The stream stays valid until then.
    DescriptorOutputStream* getStream() noexcept { return stream.get(); }
    std::unique_ptr<DescriptorOutputStream> releaseStream() noexcept { return std::move (stream); }

    // Moves the finished file into place. Without `replaceExisting`, an
    // existing target is left alone and reported. Returns the message to
    // show, or an empty string.
    juce::String commit (bool replaceExisting);

    const juce::File& getTarget() const noexcept { return target; }

private:
    juce::File target;
    std::unique_ptr<larchmere::ExclusiveTemporaryFile> temporary;
    std::unique_ptr<DescriptorOutputStream> stream;

    JUCE_DECLARE_NON_COPYABLE (AtomicFileOutput)
};
