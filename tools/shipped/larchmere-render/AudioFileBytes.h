#pragma once

// Small readers shared by the audio format checks: exact reads at an offset
// and chunk names made safe to print.

#include <juce_core/juce_core.h>

#include <cstdint>

class AudioFileBytes
{
public:
    // Reads exactly `numBytes` at `offset`; false if the source holds fewer.
    static bool read (juce::InputStream& source, juce::int64 offset, void* destination, int numBytes);

    // Four bytes of a chunk or block name as text, each unprintable byte as '?'.
    static juce::String nameText (const std::uint8_t* name);

    // "its "bext" chunk claims 2147483647 bytes, but only 600 follow"
    static juce::String overrunText (const juce::String& what, juce::uint64 claimed, juce::int64 available);
};
