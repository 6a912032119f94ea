// Prints the real-time factor (seconds of audio per second of CPU) of the
// whole processor for every factory preset, for the idle case (delay off,
// tail gone) and for three presets at 96 kHz. Speed is reported, not
// asserted: on a shared machine a figure is only meaningful next to others
// measured in the same run.
//
// Usage: bench_ProcessorBenchmark [seconds of audio per case, default 60]

#include "core/LarchmereEffectsAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
constexpr int kBlockSize = 512;
constexpr int kNumChannels = 2;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return double (t.tv_sec) + double (t.tv_nsec) * 1.0e-9;
}

// Ten seconds of something music-like, looped: plucked notes with a few
// harmonics and exponential decays, a little noise, different on each side.
juce::AudioBuffer<float> makeMusic (double sampleRate)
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

struct Runner
{
    LarchmereEffectsAudioProcessor processor;
    juce::AudioBuffer<float> block{ kNumChannels, kBlockSize };
    juce::MidiBuffer midi;
    int position = 0;

    void process (const juce::AudioBuffer<float>& music, double seconds, double sampleRate)
    {
        const auto blocks = int (seconds * sampleRate) / kBlockSize;
        for (int b = 0; b < blocks; ++b)
        {
            if (position + kBlockSize > music.getNumSamples())
                position = 0;
            for (int c = 0; c < kNumChannels; ++c)
                block.copyFrom (c, 0, music, c, position, kBlockSize);
            position += kBlockSize;
            processor.processBlock (block, midi);
        }
    }
};

// Returns the real-time factor of `seconds` of audio after a short warm-up.
double measure (int preset, bool idle, double sampleRate, double seconds, const juce::AudioBuffer<float>& music)
{
    Runner runner;
    runner.processor.setRateAndBufferSizeDetails (sampleRate, kBlockSize);
    runner.processor.presetManager.applyFactory (preset);
    if (idle)
        if (auto* on = runner.processor.parameters.getParameter ("delayOn"))
            on->setValueNotifyingHost (0.0f);
    runner.processor.prepareToPlay (sampleRate, kBlockSize);

    // Warm-up fills the tape; for the idle case it lets the tail die away.
    runner.process (music, idle ? 3.0 : 1.0, sampleRate);

    const auto start = threadCpuSeconds();
    runner.process (music, seconds, sampleRate);
    const auto cpu = threadCpuSeconds() - start;
    return seconds / std::max (cpu, 1.0e-9);
}

void printRow (const juce::String& name, double sampleRate, double factor)
{
    std::printf (
        "| %-20s | %3.0f kHz | %9.1fx | %6.2f %% |\n", name.toRawUTF8(), sampleRate / 1000.0, factor, 100.0 / factor);
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 60.0;

    LarchmereEffectsAudioProcessor names;
    const auto& presets = names.presetManager.getFactoryPresets();

    std::printf ("%.0f s of stereo audio per case, %d-sample blocks; real-time factor = audio s / CPU s\n\n",
                 seconds,
                 kBlockSize);
    std::printf ("| %-20s | %-7s | %-10s | %-8s |\n", "Case", "Rate", "RT factor", "CPU");
    std::printf ("|----------------------|---------|------------|----------|\n");

    const auto music48 = makeMusic (48000.0);
    for (int p = 0; p < int (presets.size()); ++p)
        printRow (presets[size_t (p)].name, 48000.0, measure (p, false, 48000.0, seconds, music48));
    printRow ("Idle (delay off)", 48000.0, measure (0, true, 48000.0, seconds, music48));

    const auto music96 = makeMusic (96000.0);
    for (const auto* name : { "Slapback", "Ping-Pong Eighths", "Octave Shimmer" })
        for (int p = 0; p < int (presets.size()); ++p)
            if (presets[size_t (p)].name == name)
                printRow (presets[size_t (p)].name, 96000.0, measure (p, false, 96000.0, seconds, music96));
    return 0;
}
