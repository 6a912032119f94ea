// The slowest blocks of the whole processor: a host drops out on its slowest
// callback, not its average, so per factory preset the largest block is
// printed next to the median, in steady state and in the blocks where a mode
// switch clears the tape, at 512- and 32-sample blocks; then the cost of the
// engine's full reset (what follows a non-finite output). Speed is reported,
// not asserted: on a shared machine a figure is only meaningful next to
// others measured in the same run.
//
// Usage: bench_WorstBlocks [seconds of audio per case, default 20]
//                          [only this preset, for profiling]

#include "BlockTiming.h"

#include "engine/echo/TapeDelayEngine.h"
#include "processor/LarchmereEffectsAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using namespace larchmere::bench;

constexpr int kBlockSize = 512;
constexpr int kSmallBlockSize = 32;
constexpr double kSwitchEverySeconds = 0.5;
constexpr double kWorstBlocksRate = 48000.0; // the rate the worst blocks are timed at
constexpr int kResetRepeats = 21;
constexpr int kRepeats = 5;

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
    auto typicalSlowest = [switchBlocks] (const std::vector<double>& modeBlocks)
    {
        std::vector<double> slowest;
        for (size_t from = 0; from + size_t (switchBlocks) <= modeBlocks.size(); from += size_t (switchBlocks))
            slowest.push_back (
                *std::max_element (modeBlocks.begin() + long (from), modeBlocks.begin() + long (from) + switchBlocks));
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
                engine.process ({ channels, 2, larchmere::TapeDelayEngine::kMaxBlock, {}, {}, {} });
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
    const CaseSelection cases (argc, argv, 20.0);
    const auto seconds = cases.seconds;
    const auto music48 = makeMusic (kWorstBlocksRate);

    printWorstBlockHeader (kBlockSize);
    for (int p = 0; p < cases.numPresets(); ++p)
        if (cases.wants (p))
            printWorstBlockRow (cases.nameOf (p), measureWorstBlocks (p, seconds, music48, kBlockSize));
    printWorstBlockHeader (kSmallBlockSize);
    for (const auto* name : { "Slapback", "Ping-Pong Eighths", "Backwards Solo", "Octave Shimmer" })
        if (const auto p = cases.findWanted (name); p >= 0)
            printWorstBlockRow (name, measureWorstBlocks (p, seconds, music48, kSmallBlockSize));
    if (cases.everyCase())
        printResetFigures();
    return 0;
}
