#pragma once

// Reads a preset file whole, and only when it is a regular file.
//
// A FIFO, a link to a device such as /dev/zero, or a folder can sit in a
// presets folder under a preset's name; reading one would freeze the message
// thread, or the host, on the way to a preset. RegularFile opens only
// regular files, and the size is checked on the file actually opened.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace larchmere::presets
{
class PresetFileReader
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
    static bool read (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes);
};
} // namespace larchmere::presets
