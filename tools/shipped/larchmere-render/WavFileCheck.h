#pragma once

// The WAV side of the audio-file gate: walks a RIFF, RF64 or BW64 file's
// chunk list with every length checked against the file's real size, reads
// only the "fmt " chunk (and RF64's "ds64"), and locates the samples. The
// metadata chunks ("iXML", "axml", "bext", "LIST" and the rest) are skipped
// unread: the renderer needs none of them, and the framework's reader
// allocates them at their declared size and parses their XML. Then writes
// the canonical header the framework's reader is given instead of the
// file's own.

#include "AudioFileLayout.h"

class WavFileCheck
{
public:
    static AudioFileLayout read (juce::InputStream& source);

    // A plain header for `numFrames` frames of `layout`'s samples: RIFF when
    // they fit in its 32-bit sizes, RF64 otherwise.
    static juce::MemoryBlock canonicalHeader (const AudioFileLayout& layout, juce::int64 numFrames);
};
