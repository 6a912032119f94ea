#pragma once

// The demo's input: a short stereo phrase of plucked notes (Karplus-Strong
// strings, each panned to its own place) over a percussive click on the
// beats. Deterministic, so every demo render of a given build is the same.

#include <juce_audio_basics/juce_audio_basics.h>

class DemoPhrase
{
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr double kBpm = 120.0;
    static constexpr double kLengthSeconds = 3.25;
    static constexpr float kPeakDb = -6.0f;

    static juce::AudioBuffer<float> generate (double sampleRate = kSampleRate);

private:
    static void addPluck (juce::AudioBuffer<float>& out,
                          double sampleRate,
                          double startSeconds,
                          double hz,
                          float pan,
                          juce::Random& random);
    static void addClick (juce::AudioBuffer<float>& out, double sampleRate, double startSeconds, juce::Random& random);
};
