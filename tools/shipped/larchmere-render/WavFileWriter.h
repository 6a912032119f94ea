#pragma once

// A WAV file written block by block in the chosen sample format, through an
// AtomicFileOutput so the file appears under its name only when complete.

#include "RenderOptions.h"

#include "state/AtomicFileOutput.h"

#include <juce_audio_formats/juce_audio_formats.h>

class WavFileWriter
{
public:
    explicit WavFileWriter (const juce::File& target);

    // Returns the message to show, or an empty string.
    juce::String open (double sampleRate, int numChannels, OutputSampleFormat format);
    bool write (const juce::AudioBuffer<float>& block, int numSamples);
    juce::String commit (bool replaceExisting);

    static int bitsPerSample (OutputSampleFormat format) noexcept;
    static juce::String describe (OutputSampleFormat format);

private:
    larchmere::AtomicFileOutput output;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
