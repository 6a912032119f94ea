#pragma once

// The AIFF side of the audio-file gate: walks an AIFF or AIFF-C file's chunk
// list with every length checked against the file's real size, reads only
// "COMM" and the head of "SSND", and skips everything else unread. Then
// writes the canonical AIFF-C header the framework's reader is given instead
// of the file's own.

#include "AudioFileLayout.h"

class AiffFileCheck
{
public:
    static AudioFileLayout read (juce::InputStream& source);

    static juce::MemoryBlock canonicalHeader (const AudioFileLayout& layout, juce::int64 numFrames);

    // The 80-bit extended float of a COMM chunk as a rate in Hz, its
    // fraction dropped as the framework's reader drops it.
    static double sampleRateFromExtended (const std::uint8_t* bytes);
};
