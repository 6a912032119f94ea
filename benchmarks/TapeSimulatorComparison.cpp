// Our processor beside a tape-colour plug-in, the tape simulator of Debian's
// calf-plugins, hosted through lilv in the same process: every figure is a
// ratio of speeds measured in the same rounds, so that the machine (its
// clock, its other load) cancels. 48 kHz stereo, 512-sample blocks, the
// benchmarks' music-like input (loud white noise for the one case that asks
// for it, with the tape simulator on the same noise), thread CPU time.
//
// Each round times every case once, each right after the tape simulator on
// the same input, so a slow or fast moment of the machine falls on both
// sides of a ratio. A figure is the fastest of its rounds, the best estimate
// of the code's own cost; the range of the rounds' own ratios is printed
// beside it to show how much the machine moved.
//
// Prints its figures as a section of docs/performance.md; with --write-docs
// it also replaces that section in the checkout's file.
//
// Usage: bench_TapeSimulatorComparison [rounds, default 5]
//                                      [seconds of audio per measurement, default 10]
//                                      [--write-docs]

#include "BlockTiming.h"
#include "DocSection.h"
#include "Lv2Plugin.h"

#include "processor/LarchmereEffectsAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace larchmere::bench;

constexpr const char* kReferenceName = "Calf Tape Simulator";
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kSmallBlockSize = 32;
constexpr int kOctaveMode = 3;
constexpr double kWarmUpSeconds = 1.0;
constexpr double kIdleWarmUpSeconds = 3.0; // long enough for the tail to die away

enum class Input
{
    music,
    noise
};

// Fastest real-time factor over the rounds, and the range of the rounds'
// own ratios to the reference.
struct Figure
{
    double fastest = 0.0;
    double lowestRatio = 1.0e30, highestRatio = 0.0;

    void add (double factor, double referenceFactor)
    {
        fastest = std::max (fastest, factor);
        lowestRatio = std::min (lowestRatio, factor / referenceFactor);
        highestRatio = std::max (highestRatio, factor / referenceFactor);
    }
};

struct Case
{
    juce::String name;
    int mode = 0;
    Input input = Input::music;
    int blockSize = kBlockSize;
    bool idle = false;
    std::unique_ptr<Runner> runner;
    int from = 0; // where every round starts, so each replays the same audio
    Figure figure;
};

std::unique_ptr<Runner> prepareRunner (int preset, int blockSize, bool idle)
{
    auto runner = std::make_unique<Runner> (blockSize);
    runner->processor.setRateAndBufferSizeDetails (kSampleRate, blockSize);
    runner->processor.presetManager.applyFactory (preset);
    if (idle)
        if (auto* on = runner->processor.parameters.getParameter ("delayOn"))
            on->setValueNotifyingHost (0.0f);
    runner->processor.prepareToPlay (kSampleRate, blockSize);
    return runner;
}

template <typename Host>
double timeRun (Host& host, const juce::AudioBuffer<float>& input, int from, double seconds)
{
    host.position = from;
    const auto start = threadCpuSeconds();
    host.process (input, seconds, kSampleRate);
    const auto cpu = threadCpuSeconds() - start;
    return seconds / std::max (cpu, 1.0e-9);
}

// The reference, timed the way a host runs it: with denormals flushed, as
// our processor flushes them itself.
double timeReference (Lv2Plugin& reference, const juce::AudioBuffer<float>& input, double seconds)
{
    const juce::ScopedNoDenormals noDenormals;
    return timeRun (reference, input, 0, seconds);
}

juce::String loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);
}

juce::String machine()
{
    return juce::SystemStats::getCpuModel() + ", " + juce::String (juce::SystemStats::getNumCpus()) + " cores";
}

std::vector<Case> makeCases()
{
    std::vector<Case> cases;
    const auto presets = larchmere::presets::createFactoryPresets();
    for (int p = 0; p < int (presets.size()); ++p)
    {
        Case c;
        c.name = presets[size_t (p)].name;
        c.runner = prepareRunner (p, kBlockSize, false);
        c.mode = modeOf (c.runner->processor);
        cases.push_back (std::move (c));
    }

    Case noise;
    noise.name = "Slapback, loud noise";
    noise.input = Input::noise;
    Case idle;
    idle.name = "Idle (delay off)";
    idle.idle = true;
    Case small;
    small.name = "Default, 32-sample";
    small.blockSize = kSmallBlockSize;
    for (int p = 0; p < int (presets.size()); ++p)
    {
        if (presets[size_t (p)].name == "Slapback")
            noise.runner = prepareRunner (p, kBlockSize, false);
        if (p == 0)
        {
            idle.runner = prepareRunner (p, kBlockSize, true);
            small.runner = prepareRunner (p, kSmallBlockSize, false);
        }
    }
    for (auto* c : { &noise, &idle, &small })
        if (c->runner != nullptr)
            cases.push_back (std::move (*c));
    return cases;
}

const Case* findCase (const std::vector<Case>& cases, const juce::String& name)
{
    for (const auto& c : cases)
        if (c.name == name)
            return &c;
    return nullptr;
}

// The slowest case among those `wanted` picks.
template <typename Wanted>
const Case* slowest (const std::vector<Case>& cases, Wanted wanted)
{
    const Case* worst = nullptr;
    for (const auto& c : cases)
        if (c.blockSize == kBlockSize && ! c.idle && c.input == Input::music && wanted (c) &&
            (worst == nullptr || c.figure.fastest < worst->figure.fastest))
            worst = &c;
    return worst;
}

juce::String times (double value, int decimals)
{
    return juce::String (value, decimals) + "x";
}

juce::String goalRow (const char* goal, const Case* c, double reference, double target)
{
    if (c == nullptr)
        return {};
    const auto ratio = c->figure.fastest / reference;
    return juce::String ("| ") + goal + " | " + c->name + " | " + times (ratio, 2) + " | " +
           times (c->figure.lowestRatio, 2) + " - " + times (c->figure.highestRatio, 2) + " | at least " +
           times (target, 2) + " | " + (ratio >= target ? "met" : "not yet") + " |\n";
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto [writeDocs, arguments] = larchmere::bench::parseArguments (argc, argv);
    const auto rounds = arguments.size() > 0 ? std::max (1, arguments[0].getIntValue()) : 5;
    const auto seconds = arguments.size() > 1 ? std::max (1.0, arguments[1].getDoubleValue()) : 10.0;

    const auto music = makeMusic (kSampleRate);
    const auto noise = makeLoudNoise (kSampleRate);
    const auto inputOf = [&] (Input input) -> const juce::AudioBuffer<float>&
    { return input == Input::noise ? noise : music; };

    // One instance of the reference per input, so that each keeps its own
    // state warm as our cases keep theirs.
    Lv2Plugin referenceOnMusic (kReferenceName, kSampleRate, kBlockSize);
    Lv2Plugin referenceOnNoise (kReferenceName, kSampleRate, kBlockSize);
    if (! referenceOnMusic.isLoaded() || ! referenceOnNoise.isLoaded())
    {
        std::fprintf (stderr,
                      "bench_TapeSimulatorComparison: \"%s\" (a stereo LV2 plug-in) was not found; "
                      "scripts/setup.sh installs it\n",
                      kReferenceName);
        return 1;
    }

    const auto loadAtStart = loadAverage();
    std::fprintf (stderr, "%d alternating rounds of %.0f s per measurement\n", rounds, seconds);

    auto cases = makeCases();
    for (auto& c : cases)
    {
        c.runner->process (inputOf (c.input), c.idle ? kIdleWarmUpSeconds : kWarmUpSeconds, kSampleRate);
        c.from = c.runner->position;
    }
    referenceOnMusic.process (music, kWarmUpSeconds, kSampleRate);
    referenceOnNoise.process (noise, kWarmUpSeconds, kSampleRate);

    Figure referenceMusic, referenceNoise;
    for (int round = 0; round < rounds; ++round)
    {
        for (auto& c : cases)
        {
            auto& reference = c.input == Input::noise ? referenceOnNoise : referenceOnMusic;
            auto& referenceFigure = c.input == Input::noise ? referenceNoise : referenceMusic;
            const auto referenceFactor = timeReference (reference, inputOf (c.input), seconds);
            referenceFigure.add (referenceFactor, referenceFactor);
            c.figure.add (timeRun (*c.runner, inputOf (c.input), c.from, seconds), referenceFactor);
        }
        std::fprintf (stderr, "round %d of %d done\n", round + 1, rounds);
    }

    const auto loadAtEnd = loadAverage();
    juce::String md;
    md << "## Against the tape simulator\n\n"
       << "Written by `build/bench_TapeSimulatorComparison` (`benchmarks/TapeSimulatorComparison.cpp`) on " << machine()
       << ", load average " << loadAtStart << " at the start and " << loadAtEnd << " at the end, "
       << juce::Time::getCurrentTime().formatted ("%Y-%m-%d") << ".\n\n"
       << "Each figure is a ratio of speeds to " << kReferenceName
       << ", the tape-colour LV2 plug-in of Debian's `calf-plugins` (`scripts/setup.sh` installs it), hosted through "
          "lilv in the same process at its defaults: our real-time factor over its real-time factor. Above 1 the "
          "plug-in runs faster than the tape simulator, below 1 slower; 1.25 means a fifth less CPU than it. Both "
          "run at 48 kHz stereo in 512-sample blocks on the benchmarks' music-like input (loud white noise where "
          "the case says, the tape simulator then on the same noise), timed in thread CPU. The machine is shared "
          "with other builds, so every round times each case right after the tape simulator on the same input: a "
          "slow or fast moment of the machine falls on both sides of a ratio. "
       << rounds << " alternating rounds of " << juce::String (seconds, 0)
       << " s each; a real-time factor is its fastest round, and the range beside a ratio is the rounds' own "
          "ratios.\n\n"
       << "The tape simulator: " << times (referenceMusic.fastest, 1) << " real time on music, "
       << times (referenceNoise.fastest, 1) << " on loud noise.\n\n";

    md << "| Goal | Case | Ratio | Rounds' ratios | Target | |\n|---|---|---:|---:|---:|---|\n";
    const auto* defaultCase = cases.empty() ? nullptr : &cases.front();
    md << goalRow ("Default", defaultCase, referenceMusic.fastest, 1.25)
       << goalRow ("Slowest Tape, Ping-Pong or Reverse preset",
                   slowest (cases, [] (const Case& c) { return c.mode != kOctaveMode; }),
                   referenceMusic.fastest,
                   1.0)
       << goalRow ("Slowest Octave preset",
                   slowest (cases, [] (const Case& c) { return c.mode == kOctaveMode; }),
                   referenceMusic.fastest,
                   0.85)
       << goalRow ("Slapback on loud white noise",
                   findCase (cases, "Slapback, loud noise"),
                   referenceNoise.fastest,
                   0.7)
       << goalRow ("Idle (delay off, tail gone)", findCase (cases, "Idle (delay off)"), referenceMusic.fastest, 40.0);
    if (const auto* small = findCase (cases, "Default, 32-sample"); small != nullptr && defaultCase != nullptr)
        md << "\nDefault in 32-sample blocks costs " << times (defaultCase->figure.fastest / small->figure.fastest, 3)
           << " of 512-sample blocks per sample (the goal: at most 1.15x).\n";

    md << "\nEvery case:\n\n| Case | Block | Real-time factor | Ratio | Rounds' ratios |\n|---|---:|---:|---:|---:|\n";
    for (const auto& c : cases)
    {
        const auto reference = c.input == Input::noise ? referenceNoise.fastest : referenceMusic.fastest;
        md << "| " << c.name << " | " << c.blockSize << " | " << times (c.figure.fastest, 1) << " | "
           << times (c.figure.fastest / reference, 2) << " | " << times (c.figure.lowestRatio, 2) << " - "
           << times (c.figure.highestRatio, 2) << " |\n";
    }

    std::printf ("%s", md.toRawUTF8());
    if (writeDocs)
    {
        const auto doc = juce::File (LARCHMERE_SOURCE_DIR).getChildFile ("docs").getChildFile ("performance.md");
        if (! replaceSection (doc, kComparisonMarker, md))
        {
            std::fprintf (stderr,
                          "bench_TapeSimulatorComparison: could not write %s\n",
                          doc.getFullPathName().toRawUTF8());
            return 1;
        }
        std::fprintf (stderr, "wrote %s\n", doc.getFullPathName().toRawUTF8());
    }
    return 0;
}
