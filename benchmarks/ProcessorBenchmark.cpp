// Prints the real-time factor (seconds of audio per second of CPU) of the
// whole processor for every factory preset, for the idle case (delay off,
// tail gone), for three presets at 96 kHz, for the "Tape" presets on loud
// white noise (where the hysteresis takes the most substeps) and for a few
// presets in 32- against 512-sample host blocks; then the time to construct
// and prepare one instance and the heap it holds at 48 kHz. Last, the worst
// blocks: a host drops out on its slowest callback, not its average, so per
// preset the largest block is printed next to the median, in steady state
// and in the blocks where a mode switch clears the tape, and the cost of the
// engine's full reset (what follows a non-finite output). Speed is
// reported, not asserted: on a shared machine a figure is only meaningful
// next to others measured in the same run.
//
// Usage: bench_ProcessorBenchmark [seconds of audio per case, default 60]
//                                 [only this preset, for profiling]

#include "BlockTiming.h"

#include "core/processor/LarchmereEffectsAudioProcessor.h"
#include "engine/echo/TapeDelayEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
using namespace larchmere::bench;

constexpr int kBlockSize = 512;
constexpr int kSmallBlockSize = 32;
constexpr float kNoisePeak = 0.25118864f; // -12 dBFS
constexpr int kLoadRepeats = 15;
constexpr double kSwitchEverySeconds = 0.5;
constexpr double kWorstBlocksRate = 48000.0; // the rate the worst blocks are timed at
constexpr int kResetRepeats = 21;
constexpr int kRepeats = 5;

// Ten seconds of uniform white noise at -12 dBFS peak, independent per side.
juce::AudioBuffer<float> makeLoudNoise (double sampleRate)
{
    const auto length = int (10.0 * sampleRate);
    juce::AudioBuffer<float> noise (kNumChannels, length);
    juce::Random random (4711);
    for (int c = 0; c < kNumChannels; ++c)
        for (int i = 0; i < length; ++i)
            noise.setSample (c, i, kNoisePeak * (2.0f * random.nextFloat() - 1.0f));
    return noise;
}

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

int findPreset (const std::vector<larchmere::presets::FactoryPreset>& presets, const char* name)
{
    for (int p = 0; p < int (presets.size()); ++p)
        if (presets[size_t (p)].name == name)
            return p;
    return -1;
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

struct WorstBlocks
{
    double steadyMedian = 0.0; // microseconds of thread CPU per block
    double steadyLargest = 0.0;
    double switchLargest = 0.0; // the slowest block while a mode switch fades and clears
    // That block against the median block of the costlier of the two modes
    // it runs: the stretch fades one out and the other in, so a switch into
    // a costlier mode costs that mode's blocks before it costs anything of
    // its own.
    double worstSwitchRatio = 0.0;
    // The typical switch, robust against the machine's own hiccups: the
    // median over switches of the slowest block against the typical slowest
    // block (the median over stretches as long as a switch's) of the
    // costlier mode's steady blocks. The octave mode's frames make its own
    // slowest blocks at small block sizes; near 1 means a switch costs
    // nothing a block notices beyond what its modes cost anyway.
    double typicalSwitchRatio = 0.0;
};

// The thread CPU time of every block of one preset, in microseconds: a
// steady run in its own mode, then a run that moves on to the next mode every
// switchEvery blocks, round all four.
struct BlockTimes
{
    int firstMode = 0;
    std::vector<double> steady, switching;
};

BlockTimes timeBlocks (int preset, int blocks, int switchEvery, const juce::AudioBuffer<float>& music, int blockSize)
{
    Runner runner (blockSize);
    auto& processor = runner.processor;
    processor.setRateAndBufferSizeDetails (kWorstBlocksRate, blockSize);
    processor.presetManager.applyFactory (preset);
    processor.prepareToPlay (kWorstBlocksRate, blockSize);
    runner.process (music, 1.0, kWorstBlocksRate);

    BlockTimes times;
    times.firstMode = modeOf (processor);
    for (int b = 0; b < blocks; ++b)
        times.steady.push_back (runner.timeOneBlock (music));
    for (int b = 0; b < blocks; ++b)
    {
        if (b % switchEvery == 0)
            setMode (processor, (modeOf (processor) + 1) % kNumModes);
        times.switching.push_back (runner.timeOneBlock (music));
    }
    return times;
}

// The worst blocks of one preset, from kRepeats runs of timeBlocks. A switch
// fades out over 10 ms, clears the tape and fades in over 10 ms; the slowest
// block of that stretch counts as the switch's block, and the blocks of the
// stretch are left out of the per-mode medians.
WorstBlocks measureWorstBlocks (int preset, double seconds, const juce::AudioBuffer<float>& music, int blockSize)
{
    constexpr double kFadesSeconds = 0.02; // out and in again
    const auto blocks = int (seconds * kWorstBlocksRate) / blockSize;
    const auto switchEvery = std::max (4, int (kSwitchEverySeconds * kWorstBlocksRate) / blockSize);
    const auto switchBlocks = int (std::ceil (kFadesSeconds * kWorstBlocksRate / blockSize)) + 1;

    auto times = timeBlocks (preset, blocks, switchEvery, music, blockSize);
    for (int r = 1; r < kRepeats; ++r)
    {
        const auto again = timeBlocks (preset, blocks, switchEvery, music, blockSize);
        keepFastest (times.steady, again.steady);
        keepFastest (times.switching, again.switching);
    }
    const auto& steady = times.steady;

    std::vector<double> perMode[kNumModes];
    struct Switch
    {
        int left, entered;
        double slowest; // microseconds
    };
    std::vector<Switch> switches;
    auto mode = times.firstMode;
    for (int b = 0; b < blocks; ++b)
    {
        const auto sinceSwitch = b % switchEvery;
        if (sinceSwitch == 0)
        {
            const auto modeLeft = mode;
            mode = (mode + 1) % kNumModes;
            switches.push_back ({ modeLeft, mode, 0.0 });
        }
        const auto microseconds = times.switching[size_t (b)];
        if (sinceSwitch < switchBlocks)
            switches.back().slowest = std::max (switches.back().slowest, microseconds);
        else
            perMode[mode].push_back (microseconds);
    }

    WorstBlocks result;
    result.steadyMedian = median (steady);
    result.steadyLargest = largest (steady);
    // The typical slowest block of a stretch of steady blocks, per mode.
    auto typicalSlowest = [switchBlocks] (const std::vector<double>& blocks)
    {
        std::vector<double> slowest;
        for (size_t from = 0; from + size_t (switchBlocks) <= blocks.size(); from += size_t (switchBlocks))
            slowest.push_back (
                *std::max_element (blocks.begin() + long (from), blocks.begin() + long (from) + switchBlocks));
        return median (slowest);
    };
    double typicalSlowestPerMode[kNumModes];
    for (int m = 0; m < kNumModes; ++m)
        typicalSlowestPerMode[m] = typicalSlowest (perMode[m]);

    std::vector<double> worstRatios, typicalRatios;
    for (const auto& s : switches)
    {
        result.switchLargest = std::max (result.switchLargest, s.slowest);
        const auto typical = std::max (median (perMode[s.left]), median (perMode[s.entered]));
        const auto typicalSlowestBlock = std::max (typicalSlowestPerMode[s.left], typicalSlowestPerMode[s.entered]);
        if (typical > 0.0 && typicalSlowestBlock > 0.0)
        {
            worstRatios.push_back (s.slowest / typical);
            typicalRatios.push_back (s.slowest / typicalSlowestBlock);
        }
    }
    result.worstSwitchRatio = largest (worstRatios);
    result.typicalSwitchRatio = median (typicalRatios);
    return result;
}

void printWorstBlockHeader (int blockSize)
{
    std::printf (
        "\nWorst blocks, music-like input, 48 kHz, %d-sample blocks (thread CPU per block, block by block the\n"
        "fastest of %d runs). \"switch / med\": the worst switch's slowest block against the median block of\n"
        "the costlier of its two modes; \"typ. switch\": over all switches, the median of that block against\n"
        "the typical slowest block of as many steady blocks of the costlier mode\n\n",
        blockSize,
        kRepeats);
    std::printf ("| %-20s | %-10s | %-11s | %-11s | %-11s | %-13s | %-13s |\n",
                 "Preset",
                 "median us",
                 "largest us",
                 "lgst / med",
                 "switch us",
                 "switch / med",
                 "typ. switch");
    std::printf ("|----------------------|------------|-------------|-------------|-------------|---------------|"
                 "---------------|\n");
}

void printWorstBlockRow (const juce::String& name, const WorstBlocks& w)
{
    std::printf ("| %-20s | %10.1f | %11.1f | %10.2fx | %11.1f | %12.2fx | %12.2fx |\n",
                 name.toRawUTF8(),
                 w.steadyMedian,
                 w.steadyLargest,
                 w.steadyLargest / std::max (w.steadyMedian, 1.0e-9),
                 w.switchLargest,
                 w.worstSwitchRatio,
                 w.typicalSwitchRatio);
    std::fflush (stdout);
}

// The engine's full reset, timed on its own after the tape has been filled:
// what a block that caught a non-finite output pays on top of its audio.
void printResetFigures()
{
    std::printf ("\nEngine reset after the tape has been in use (as after a non-finite output), thread CPU\n\n");
    std::printf ("| %-8s | %-11s | %-11s |\n", "Rate", "median us", "largest us");
    std::printf ("|----------|-------------|-------------|\n");
    for (const auto rate : { 48000.0, 96000.0, 192000.0 })
    {
        larchmere::TapeDelayEngine engine;
        engine.prepare ({ rate });
        engine.setTargetDelaySamples (0.5 * rate);
        engine.setFeedbackTarget (0.5f);
        engine.skipRampsToTargets();

        float left[larchmere::TapeDelayEngine::kMaxBlock] {};
        float right[larchmere::TapeDelayEngine::kMaxBlock] {};
        float* channels[2] = { left, right };
        juce::Random random (99);
        std::vector<double> microseconds;
        for (int r = 0; r < kResetRepeats; ++r)
        {
            // Four seconds of noise through the whole line, so the reset
            // meets a tape that has really been written.
            for (int block = 0; block < int (4.0 * rate) / larchmere::TapeDelayEngine::kMaxBlock; ++block)
            {
                for (int i = 0; i < larchmere::TapeDelayEngine::kMaxBlock; ++i)
                {
                    left[i] = 0.1f * (random.nextFloat() - 0.5f);
                    right[i] = 0.1f * (random.nextFloat() - 0.5f);
                }
                engine.process (channels, 2, larchmere::TapeDelayEngine::kMaxBlock, {}, {}, {});
            }
            const auto start = threadCpuSeconds();
            engine.rewind();
            microseconds.push_back ((threadCpuSeconds() - start) * 1.0e6);
        }
        std::printf ("| %4.0f kHz | %11.1f | %11.1f |\n", rate / 1000.0, median (microseconds), largest (microseconds));
        std::fflush (stdout);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 60.0;
    const juce::String only = argc > 2 ? argv[2] : "";

    LarchmereEffectsAudioProcessor names;
    const auto& presets = names.presetManager.getFactoryPresets();

    std::printf ("%.0f s of stereo audio per case, in %d runs over the same input; real-time factor = audio s / "
                 "thread CPU s of the fastest run\n",
                 seconds,
                 kRepeats);
    printHeader ("Music-like input, 512-sample blocks");

    const auto music48 = makeMusic (48000.0);
    auto wanted = [&] (int p) { return only.isEmpty() || presets[size_t (p)].name == only; };
    for (int p = 0; p < int (presets.size()); ++p)
        if (wanted (p))
            printRow (presets[size_t (p)].name, 48000.0, measure (p, false, 48000.0, seconds, music48));
    if (only.isEmpty())
        printRow ("Idle (delay off)", 48000.0, measure (0, true, 48000.0, seconds, music48));

    const auto music96 = makeMusic (96000.0);
    for (const auto* name : { "Slapback", "Ping-Pong Eighths", "Octave Shimmer" })
        if (const auto p = findPreset (presets, name); p >= 0 && wanted (p))
            printRow (presets[size_t (p)].name, 96000.0, measure (p, false, 96000.0, seconds, music96));

    printHeader ("Loud white noise (uniform, -12 dBFS peak), \"Tape\" mode presets, 512-sample blocks");
    const auto noise48 = makeLoudNoise (48000.0);
    for (int p = 0; p < int (presets.size()); ++p)
        if (wanted (p) && isTapeModePreset (p))
            printRow (presets[size_t (p)].name, 48000.0, measure (p, false, 48000.0, seconds, noise48));

    std::printf ("\n32- against 512-sample host blocks, music-like input, 48 kHz\n\n");
    std::printf ("| %-20s | %-10s | %-10s | %-13s |\n", "Case", "RT at 512", "RT at 32", "cost 32 / 512");
    std::printf ("|----------------------|------------|------------|---------------|\n");
    for (const auto* name : { "Slapback", "Dub Echo", "Ping-Pong Eighths", "Backwards Solo", "Octave Shimmer" })
    {
        if (const auto p = findPreset (presets, name); p >= 0 && wanted (p))
        {
            const auto large = measure (p, false, 48000.0, seconds, music48, kBlockSize);
            const auto small = measure (p, false, 48000.0, seconds, music48, kSmallBlockSize);
            std::printf ("| %-20s | %9.1fx | %9.1fx | %12.2fx |\n", name, large, small, large / small);
            std::fflush (stdout);
        }
    }

    if (only.isEmpty())
        printLoadFigures();

    const auto worstBlockSeconds = std::min (seconds, 20.0);
    printWorstBlockHeader (kBlockSize);
    for (int p = 0; p < int (presets.size()); ++p)
        if (wanted (p))
            printWorstBlockRow (presets[size_t (p)].name,
                                measureWorstBlocks (p, worstBlockSeconds, music48, kBlockSize));
    printWorstBlockHeader (kSmallBlockSize);
    for (const auto* name : { "Slapback", "Ping-Pong Eighths", "Backwards Solo", "Octave Shimmer" })
        if (const auto p = findPreset (presets, name); p >= 0 && wanted (p))
            printWorstBlockRow (name, measureWorstBlocks (p, worstBlockSeconds, music48, kSmallBlockSize));
    if (only.isEmpty())
        printResetFigures();
    return 0;
}
