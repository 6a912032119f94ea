#pragma once

// A file opened for reading, and only when it is a regular file.
//
// A FIFO, a link to a device such as /dev/zero, or a folder can stand where a
// preset or an audio file is expected. The framework reports size 0 for
// them, and opening one to read blocks (a FIFO waits for a writer) or never
// ends (a device has no end). So the type is asked first without opening
// anything, the file is opened without blocking, and the open descriptor
// must still be that same regular file: the name may have been pointed
// elsewhere between the two calls, and what counts is the file actually
// opened. Its size is taken from that descriptor.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace larchmere::presets
{
class RegularFile
{
public:
    // Opens `file` (a symbolic link to a regular file counts as one); on
    // failure isOpen() is false.
    explicit RegularFile (const juce::File& file);
    ~RegularFile();

    bool isOpen() const noexcept { return descriptor >= 0; }
    int getDescriptor() const noexcept { return descriptor; }

    // The size the file had when it was opened.
    juce::int64 getSize() const noexcept { return size; }

    // Reads up to `numBytes` from `offset` without moving the descriptor's
    // position: the count read, 0 at the end, or -1 on an error.
    juce::int64 readAt (juce::int64 offset, void* destination, size_t numBytes) const;

private:
    int descriptor = -1;
    juce::int64 size = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFile)
};
} // namespace larchmere::presets
