#pragma once

// Decides when an echo tail has died away: once every channel has stayed
// below the threshold for the hold time, the rest would be silence. Stops at
// the plug-in's own tail length at the latest, so feedback that never decays
// (self-oscillation) cannot make a render run forever.

#include <juce_audio_basics/juce_audio_basics.h>

class TailDetector
{
public:
    static constexpr double kSilenceDb = -96.0;
    static constexpr double kHoldSeconds = 0.5;

    void prepare (double sampleRate, double maxTailSeconds);

    // How many of the block's first samples still belong to the tail; fewer
    // than numSamples once the tail is over.
    int samplesToKeep (const juce::AudioBuffer<float>& block, int numSamples);

    bool isFinished() const noexcept { return finished; }

private:
    float threshold = 0.0f;
    juce::int64 holdSamples = 0;
    juce::int64 maxSamples = 0;
    juce::int64 silentRun = 0;
    juce::int64 rendered = 0;
    bool finished = false;
};
