#pragma once

// A file from outside the plug-in (a preset, the settings file, an audio file
// handed to the renderer), opened for reading only when it is a regular file.
//
// A FIFO, a link to a device such as /dev/zero, or a folder can stand where
// such a file is expected. The framework reports size 0 for them, and opening
// one to read blocks (a FIFO waits for a writer) or never ends (a device has
// no end), which would freeze the message thread, or the host, on the way to
// a preset. So the type is asked first without opening anything, the file is
// opened without blocking, and the open descriptor must still be that same
// regular file: the name may have been pointed elsewhere between the two
// calls, and what counts is the file actually opened. Its size is taken from
// that descriptor, and a whole read is bounded by the caller's limit.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace larchmere
{
class RegularFile
{
public:
    enum class Kind
    {
        missing,
        regularFile, // a regular file, or a symbolic link to one
        other        // a folder, FIFO, device, socket or a link to one of them
    };

    // What `file` is, following symbolic links but opening nothing.
    static Kind kindOf (const juce::File& file);

    // The whole file in `bytes` when it is a regular file of at most
    // `maxBytes` that can be read; false, with `bytes` untouched, otherwise.
    static bool readWhole (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes);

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
} // namespace larchmere
