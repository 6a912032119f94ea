#pragma once

// What a check of an audio file's header found: how its samples are stored,
// where they start, and how many frames the header declares and the file
// really holds. Plain data: the format checks fill it, AudioFileGate reads it.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

struct AudioFileLayout
{
    enum class Verdict
    {
        readable,
        notRecognised,      // not this format at all
        damaged,            // this format, but its structure does not hold together
        unsupportedEncoding // well formed, in an encoding the readers cannot decode
    };

    Verdict verdict = Verdict::notRecognised;
    juce::String problem; // what is wrong, in words, when damaged or unsupported

    int numChannels = 0;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    bool littleEndian = true;

    juce::int64 dataStart = 0; // the first sample byte (FLAC: the first frame byte) in the file
    juce::int64 declaredFrames = 0;
    juce::int64 heldFrames = 0; // whole frames present in the file; FLAC: known only once decoded

    std::vector<std::uint8_t> streamInfo; // FLAC only: the STREAMINFO block's body

    int bytesPerFrame() const noexcept { return numChannels * (bitsPerSample / 8); }

    static AudioFileLayout refused (Verdict verdict, juce::String problem)
    {
        AudioFileLayout layout;
        layout.verdict = verdict;
        layout.problem = std::move (problem);
        return layout;
    }
};
