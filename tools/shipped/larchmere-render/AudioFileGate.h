#pragma once

// Stands between an input audio file and the framework's readers, which
// believe whatever a file says about itself: they loop on or overflow the
// stack in XML metadata, divide by a crafted format field, allocate metadata
// at its declared size, and fill past the end of a cut-short file with
// zeros while reporting success.
//
// The gate opens only a regular file (without blocking), walks its chunk or
// block list with every length checked against the real size (WavFileCheck,
// AiffFileCheck, FlacFileCheck), checks the format fields, and hands the
// reader a canonical header of its own followed by the file's sample bytes
// (SplicedInputStream). The reader never sees the metadata or a length that
// lies. The frames to render are the smaller of what the header declares and
// what the file holds; the caller decides what to say when that is fewer
// than declared.

#include "AudioFileLayout.h"
#include "SplicedInputStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

class AudioFileGate
{
public:
    struct Input
    {
        std::unique_ptr<juce::AudioFormatReader> reader; // null when the file was refused
        juce::String error;                              // why, when it was
        juce::int64 frames = 0;                          // what to render
        juce::int64 declaredFrames = 0;                  // what the header declares
        const SplicedInputStream* stream = nullptr;      // the reader's own, to ask whether a read fell short
    };

    static Input open (const juce::File& file);

    // The same checks on bytes from anywhere; `file` only names the input in
    // messages.
    static Input open (std::unique_ptr<juce::InputStream> source, const juce::File& file);

    static juce::String unsupportedRateText (double rate);
};
