#pragma once

// The play head an offline render offers the processor: a transport that is
// playing from bar one at a fixed tempo in 4/4, advanced block by block, so
// synced delays see exactly what a DAW would show them.

#include <juce_audio_processors/juce_audio_processors.h>

class OfflinePlayHead : public juce::AudioPlayHead
{
public:
    void prepare (double sampleRate, double bpm);
    void advance (int numSamples) noexcept { samplePosition += numSamples; }
    juce::Optional<PositionInfo> getPosition() const override;

private:
    double sampleRate = 48000.0;
    double bpm = 120.0;
    juce::int64 samplePosition = 0;
};
