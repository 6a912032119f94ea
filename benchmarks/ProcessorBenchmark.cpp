// Prints the real-time factor (seconds of audio per second of CPU) of the
// whole processor for every factory preset, for the idle case (delay off,
// tail gone), for three presets at 96 kHz, for the "Tape" presets on loud
// white noise (where the hysteresis takes the most substeps) and for a few
// presets in 32- against 512-sample host blocks; then the time to construct
// and prepare one instance and the heap it holds at 48 kHz. The slowest
// blocks, which a host's dropouts follow, are bench_WorstBlocks's. Speed is
// reported, not asserted: on a shared machine a figure is only meaningful
// next to others measured in the same run.
//
// Usage: bench_ProcessorBenchmark [seconds of audio per case, default 60]
//                                 [only this preset, for profiling]

#include "BlockTiming.h"

#include "processor/LarchmereEffectsAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using namespace larchmere::bench;

constexpr int kBlockSize = 512;
constexpr int kSmallBlockSize = 32;
constexpr int kLoadRepeats = 15;
constexpr int kRepeats = 5;

// Returns the real-time factor of `seconds` of audio after a short warm-up:
// the audio is split into kRepeats runs over the same stretch of input and the
// fastest run counts, the best estimate of the code's own cost on a machine
// whose other load comes and goes.
double measure (int preset,
                bool idle,
                double sampleRate,
                double seconds,
                const juce::AudioBuffer<float>& music,
                int blockSize = kBlockSize)
{
    Runner runner (blockSize);
    runner.processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    runner.processor.presetManager.applyFactory (preset);
    if (idle)
        if (auto* on = runner.processor.parameters.getParameter ("delayOn"))
            on->setValueNotifyingHost (0.0f);
    runner.processor.prepareToPlay (sampleRate, blockSize);

    // Warm-up fills the tape; for the idle case it lets the tail die away.
    runner.process (music, idle ? 3.0 : 1.0, sampleRate);

    const auto from = runner.position;
    const auto perRun = seconds / kRepeats;
    double fastest = 0.0;
    for (int run = 0; run < kRepeats; ++run)
    {
        runner.position = from;
        const auto start = threadCpuSeconds();
        runner.process (music, perRun, sampleRate);
        const auto cpu = threadCpuSeconds() - start;
        fastest = std::max (fastest, perRun / std::max (cpu, 1.0e-9));
    }
    return fastest;
}

void printRow (const juce::String& name, double sampleRate, double factor)
{
    std::printf ("| %-20s | %3.0f kHz | %9.1fx | %6.2f %% |\n",
                 name.toRawUTF8(),
                 sampleRate / 1000.0,
                 factor,
                 100.0 / factor);
    std::fflush (stdout);
}

void printHeader (const char* title)
{
    std::printf ("\n%s\n\n| %-20s | %-7s | %-10s | %-8s |\n", title, "Case", "Rate", "RT factor", "CPU");
    std::printf ("|----------------------|---------|------------|----------|\n");
}

bool isTapeModePreset (int preset)
{
    LarchmereEffectsAudioProcessor processor;
    processor.presetManager.applyFactory (preset);
    const auto* mode = processor.parameters.getRawParameterValue ("delayMode");
    return mode != nullptr && mode->load() < 0.5f;
}

void printLoadFigures()
{
    const auto load = measureLoad (kLoadRepeats);
    std::printf ("\nConstruct + prepare at 48 kHz: fastest %.2f ms, median %.2f ms (%d instances, wall clock)\n",
                 load.fastestMilliseconds,
                 load.medianMilliseconds,
                 kLoadRepeats);
    std::printf ("Heap held by one prepared instance at 48 kHz: %.2f MB\n", load.heapMegabytes);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const CaseSelection cases (argc, argv, 60.0);
    const auto seconds = cases.seconds;

    std::printf ("%.0f s of stereo audio per case, in %d runs over the same input; real-time factor = audio s / "
                 "thread CPU s of the fastest run\n",
                 seconds,
                 kRepeats);
    printHeader ("Music-like input, 512-sample blocks");

    const auto music48 = makeMusic (48000.0);
    for (int p = 0; p < cases.numPresets(); ++p)
        if (cases.wants (p))
            printRow (cases.nameOf (p), 48000.0, measure (p, false, 48000.0, seconds, music48));
    if (cases.everyCase())
        printRow ("Idle (delay off)", 48000.0, measure (0, true, 48000.0, seconds, music48));

    const auto music96 = makeMusic (96000.0);
    for (const auto* name : { "Slapback", "Ping-Pong Eighths", "Octave Shimmer" })
        if (const auto p = cases.findWanted (name); p >= 0)
            printRow (name, 96000.0, measure (p, false, 96000.0, seconds, music96));

    printHeader ("Loud white noise (uniform, -12 dBFS peak), \"Tape\" mode presets, 512-sample blocks");
    const auto noise48 = makeLoudNoise (48000.0);
    for (int p = 0; p < cases.numPresets(); ++p)
        if (cases.wants (p) && isTapeModePreset (p))
            printRow (cases.nameOf (p), 48000.0, measure (p, false, 48000.0, seconds, noise48));

    std::printf ("\n32- against 512-sample host blocks, music-like input, 48 kHz\n\n");
    std::printf ("| %-20s | %-10s | %-10s | %-13s |\n", "Case", "RT at 512", "RT at 32", "cost 32 / 512");
    std::printf ("|----------------------|------------|------------|---------------|\n");
    for (const auto* name : { "Slapback", "Dub Echo", "Ping-Pong Eighths", "Backwards Solo", "Octave Shimmer" })
    {
        if (const auto p = cases.findWanted (name); p >= 0)
        {
            const auto large = measure (p, false, 48000.0, seconds, music48, kBlockSize);
            const auto small = measure (p, false, 48000.0, seconds, music48, kSmallBlockSize);
            std::printf ("| %-20s | %9.1fx | %9.1fx | %12.2fx |\n", name, large, small, large / small);
            std::fflush (stdout);
        }
    }

    if (cases.everyCase())
        printLoadFigures();
    return 0;
}
