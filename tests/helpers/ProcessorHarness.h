#pragma once

// Drives LarchmereEffectsAudioProcessor the way a host does: parameters set
// through the tree in plain units, an optional play head, prepareToPlay and
// processBlock in host-sized blocks. Shared by the audio-path tests and the
// allocation test.

#include "processor/LarchmereEffectsAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace larchmere::test
{
// A play head that reports a fixed tempo (or none) and a playing transport.
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedPlayHead (std::optional<double> bpmToReport) : bpm (bpmToReport) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        info.setPpqPosition (0.0);
        info.setIsPlaying (true);
        return info;
    }

private:
    std::optional<double> bpm;
};

using Signal = std::vector<std::vector<float>>; // [channel][sample]

class ProcessorHarness
{
public:
    // No presets folder: the audio tests never touch the user's presets.
    ProcessorHarness() { processor.presetManager.setPresetsRoot ({}); }

    LarchmereEffectsAudioProcessor processor;

    // Sets a parameter in its plain units, as a host or the editor would.
    void set (const char* id, float plainValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // A plain echo: delay on, all wet, no feedback, one head, "Tape", no
    // width, brightest tone, cuts off, no ducking, no wow.
    void setPlainEcho (float timeKnobPosition)
    {
        set ("delayOn", 1.0f);
        set ("delaySync", 0.0f);
        set ("delayTime", timeKnobPosition);
        set ("delayMix", 100.0f);
        set ("delayFeedback", 0.0f);
        set ("delayHeads", 0.0f);
        set ("delayMode", 0.0f);
        set ("delayWidth", 0.0f);
        set ("delayTone", 10.0f);
        set ("delayLowCut", 20.0f);
        set ("delayHighCut", 20000.0f);
        set ("delayDuck", 0.0f);
        set ("delayWowFlutter", 0.0f);
    }

    void prepare (double sampleRate, int numChannels = 2)
    {
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (sampleRate, kHostBlock);
        processor.prepareToPlay (sampleRate, kHostBlock);
        rate = sampleRate;
    }

    // Processes a whole signal in host blocks of blockSize samples, in place.
    void process (Signal& signal, int blockSize = kHostBlock)
    {
        const auto numChannels = int (signal.size());
        const auto length = int (signal.front().size());
        for (int start = 0; start < length; start += blockSize)
        {
            const auto n = std::min (blockSize, length - start);
            float* pointers[8] {};
            for (int c = 0; c < numChannels; ++c)
                pointers[c] = signal[size_t (c)].data() + start;
            juce::AudioBuffer<float> buffer (pointers, numChannels, n);
            processor.processBlock (buffer, midi);
        }
    }

    Signal silence (int numChannels, double seconds) const
    {
        return Signal (size_t (numChannels), std::vector<float> (size_t (std::lround (seconds * rate)), 0.0f));
    }

    double rate = 48000.0;
    static constexpr int kHostBlock = 512;

private:
    juce::MidiBuffer midi;
};

inline int indexOfPeak (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min (to, x.size());
    size_t best = from;
    for (size_t i = from; i < to; ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return int (best);
}

inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    to = std::min (to, x.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double (x[i]) * double (x[i]);
    return to > from ? std::sqrt (sum / double (to - from)) : 0.0;
}

inline float peakAbs (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min (to, x.size());
    float peak = 0.0f;
    for (size_t i = from; i < to; ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}
} // namespace larchmere::test
