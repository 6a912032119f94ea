#pragma once

// The FLAC side of the audio-file gate: checks the metadata block list with
// every length checked against the file's real size, reads STREAMINFO and
// skips the other blocks unread. Then writes the canonical header the
// framework's reader is given instead of the file's own: STREAMINFO alone,
// with its total sample count set to "unknown".
//
// That last part is what stops a cut-short FLAC from being padded. Given a
// count, the framework's reader reports it as the length and fills whatever
// does not decode with zeros; told the count is unknown, it decodes the whole
// file once to count the samples that are really there. The header's count
// is still read here, as what the file declares.

#include "AudioFileLayout.h"

class FlacFileCheck
{
public:
    static AudioFileLayout read (juce::InputStream& source);

    static juce::MemoryBlock canonicalHeader (const AudioFileLayout& layout);
};
