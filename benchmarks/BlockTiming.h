#pragma once

// What the processor benchmarks share: thread CPU time, a music-like test
// signal, a host that feeds the processor block by block, the block-time
// statistics, the cases a command line asks for and the mode setting. Each
// block is timed in thread CPU, since on a machine shared with other builds
// wall time would mostly measure the waits for a core.

#include "presets/library/FactoryPresets.h"
#include "processor/LarchmereEffectsAudioProcessor.h"

#include "helpers/ThreadCpuTime.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <vector>

namespace larchmere::bench
{
constexpr int kNumChannels = 2;
constexpr int kNumModes = 4;

using test::threadCpuSeconds;

// Ten seconds of uniform white noise at -12 dBFS peak, independent per side:
// the most work for the tape model's substeps.
inline juce::AudioBuffer<float> makeLoudNoise (double sampleRate)
{
    constexpr float kNoisePeak = 0.25118864f; // -12 dBFS
    const auto length = int (10.0 * sampleRate);
    juce::AudioBuffer<float> noise (kNumChannels, length);
    juce::Random random (4711);
    for (int c = 0; c < kNumChannels; ++c)
        for (int i = 0; i < length; ++i)
            noise.setSample (c, i, kNoisePeak * (2.0f * random.nextFloat() - 1.0f));
    return noise;
}

// Ten seconds of something music-like, looped: plucked notes with a few
// harmonics and exponential decays, a little noise, different on each side.
inline juce::AudioBuffer<float> makeMusic (double sampleRate)
{
    const auto length = int (10.0 * sampleRate);
    juce::AudioBuffer<float> music (kNumChannels, length);
    music.clear();
    juce::Random random (2024);
    const double notes[] = { 110.0, 146.8, 164.8, 220.0, 261.6, 329.6, 392.0, 440.0 };
    const auto noteEvery = int (0.25 * sampleRate);
    for (int start = 0; start < length; start += noteEvery)
    {
        const auto f = notes[random.nextInt (8)];
        const auto amplitude = 0.15f + 0.15f * random.nextFloat();
        const auto pan = random.nextFloat();
        for (int i = start; i < length && i < start + int (1.5 * sampleRate); ++i)
        {
            const auto t = double (i - start) / sampleRate;
            double v = 0.0;
            for (int h = 1; h <= 4; ++h)
                v += std::sin (juce::MathConstants<double>::twoPi * f * h * t) / h;
            const auto s = float (v * std::exp (-3.0 * t)) * amplitude;
            music.addSample (0, i, s * (1.0f - 0.5f * pan));
            music.addSample (1, i, s * (0.5f + 0.5f * pan));
        }
    }
    for (int c = 0; c < kNumChannels; ++c)
        for (int i = 0; i < length; ++i)
            music.addSample (c, i, 0.01f * (random.nextFloat() - 0.5f));
    return music;
}

// A host: hands the processor consecutive blocks of a looped input.
struct Runner
{
    explicit Runner (int size) : blockSize (size) {}

    LarchmereEffectsAudioProcessor processor;
    int blockSize;
    juce::AudioBuffer<float> block { kNumChannels, blockSize };
    juce::MidiBuffer midi;
    int position = 0;

    void process (const juce::AudioBuffer<float>& music, double seconds, double sampleRate)
    {
        processBlocks (music, int (seconds * sampleRate) / blockSize);
    }

    void processBlocks (const juce::AudioBuffer<float>& music, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            if (position + blockSize > music.getNumSamples())
                position = 0;
            for (int c = 0; c < kNumChannels; ++c)
                block.copyFrom (c, 0, music, c, position, blockSize);
            position += blockSize;
            processor.processBlock (block, midi);
        }
    }

    // Thread CPU microseconds of the next block.
    double timeOneBlock (const juce::AudioBuffer<float>& music)
    {
        const auto start = threadCpuSeconds();
        processBlocks (music, 1);
        return (threadCpuSeconds() - start) * 1.0e6;
    }
};

inline double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

inline double largest (const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element (values.begin(), values.end());
}

// Block by block, the fastest of repeated identical runs: the processor does
// the same work in each, so this keeps the code's own slow blocks (a switch,
// a frame of the octave shifter) and drops most of the machine's hiccups,
// which land on different blocks each time. A block that reads as taking no
// time at all is the thread clock of a virtual machine not moving on, not a
// fast block, so it counts only until a run gives it a real time.
inline void keepFastest (std::vector<double>& fastest, const std::vector<double>& times)
{
    for (size_t b = 0; b < fastest.size() && b < times.size(); ++b)
        if (times[b] > 0.0 && (fastest[b] <= 0.0 || times[b] < fastest[b]))
            fastest[b] = times[b];
}

// The command line of the processor benchmarks: seconds of audio per case,
// then, to profile one factory preset, its name. Cases are chosen among the
// factory presets by index.
struct CaseSelection
{
    CaseSelection (int argc, char** argv, double defaultSeconds)
        : seconds (argc > 1 ? std::max (1.0, std::atof (argv[1])) : defaultSeconds)
        , onlyPreset (argc > 2 ? argv[2] : "")
    {
    }

    bool everyCase() const { return onlyPreset.isEmpty(); }
    int numPresets() const { return int (presets.size()); }
    const juce::String& nameOf (int preset) const { return presets[size_t (preset)].name; }
    bool wants (int preset) const { return everyCase() || nameOf (preset) == onlyPreset; }

    // The preset of that name if it is wanted, else -1.
    int findWanted (const char* name) const
    {
        for (int p = 0; p < numPresets(); ++p)
            if (nameOf (p) == name)
                return wants (p) ? p : -1;
        return -1;
    }

    double seconds;
    juce::String onlyPreset;
    std::vector<presets::FactoryPreset> presets = presets::createFactoryPresets();
};

inline void setMode (LarchmereEffectsAudioProcessor& processor, int mode)
{
    if (auto* parameter = processor.parameters.getParameter ("delayMode"))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (float (mode)));
}

inline int modeOf (LarchmereEffectsAudioProcessor& processor)
{
    const auto* mode = processor.parameters.getRawParameterValue ("delayMode");
    return mode == nullptr ? 0 : juce::jlimit (0, kNumModes - 1, int (std::lround (mode->load())));
}

// Heap in use by this process: small blocks plus mmapped large ones.
inline size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct LoadFigures
{
    double fastestMilliseconds, medianMilliseconds; // wall clock
    double heapMegabytes;
};

// Wall-clock time to construct and prepare one instance at 48 kHz (what a
// host waits for when it loads the plug-in), and the heap one prepared
// instance holds.
inline LoadFigures measureLoad (int repeats, int blockSize = 512)
{
    std::vector<double> milliseconds;
    for (int i = 0; i < repeats; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        auto processor = std::make_unique<LarchmereEffectsAudioProcessor>();
        processor->setRateAndBufferSizeDetails (48000.0, blockSize);
        processor->prepareToPlay (48000.0, blockSize);
        const auto end = std::chrono::steady_clock::now();
        milliseconds.push_back (std::chrono::duration<double, std::milli> (end - start).count());
    }
    std::sort (milliseconds.begin(), milliseconds.end());

    const auto before = heapInUse();
    auto held = std::make_unique<LarchmereEffectsAudioProcessor>();
    held->setRateAndBufferSizeDetails (48000.0, blockSize);
    held->prepareToPlay (48000.0, blockSize);
    const auto after = heapInUse();
    return { milliseconds.front(), milliseconds[milliseconds.size() / 2], double (after - before) / 1.0e6 };
}
} // namespace larchmere::bench
