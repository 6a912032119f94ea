#pragma once

// Hosts one LarchmereEffectsAudioProcessor outside a DAW: applies a preset and
// parameter settings the way a host's controls would, prepares it for a
// sample rate, channel count and block size, and drives it block by block
// through the input and then the echo tail, with a play head that follows.

#include "OfflinePlayHead.h"
#include "RenderOptions.h"
#include "processor/LarchmereEffectsAudioProcessor.h"

#include <functional>
#include <optional>

class OfflineHost
{
public:
    // Fills `block` (already sized) with `numSamples` input samples taken at `position`.
    using BlockSource = std::function<void (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)>;
    // Receives each rendered block; returns false to stop (a failed write).
    using BlockSink = std::function<bool (const juce::AudioBuffer<float>& block, int numSamples)>;
    using ProgressCallback = std::function<void (juce::int64 samplesDone, bool inTail)>;
    using StopRequest = std::function<bool()>;

    struct Stats
    {
        juce::int64 inputSamples = 0;
        juce::int64 tailSamples = 0;
        float peak = 0.0f;
        bool stopped = false;    // by the stop request
        bool sinkFailed = false; // the sink refused a block
    };

    OfflineHost();
    ~OfflineHost();

    LarchmereEffectsAudioProcessor& getProcessor() noexcept { return *processor; }

    // Preset first, then the settings in the order given. Returns the
    // message to show, or an empty string.
    juce::String applySettings (const RenderOptions& options);

    // Returns the message to show, or an empty string.
    juce::String prepare (double sampleRate, int numChannels, int blockSize, double bpm);

    Stats render (juce::int64 inputLength,
                  const BlockSource& source,
                  const BlockSink& sink,
                  std::optional<double> tailSeconds,
                  const ProgressCallback& progress,
                  const StopRequest& stopRequested);

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }

private:
    void processBlock (int numSamples);

    std::unique_ptr<LarchmereEffectsAudioProcessor> processor;
    OfflinePlayHead playHead;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    double sampleRate = 0.0;
    int numChannels = 0;
    int blockSize = 0;
    bool prepared = false;
};
