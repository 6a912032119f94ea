// The slowest callback of one run, as a host sees it: no fastest-of-several
// here, so whatever the run meets (its own first touches of memory, a frame
// step's cache misses, the machine) is in the figure. Two runs, each from
// freshly constructed and prepared instances, as a host loads them:
//  - one instance whose mode moves on every 1.5 s, at 48 kHz in 32-sample
//    blocks and at 192 kHz in 64-sample blocks;
//  - four instances prepared together in "Octave" at 192 kHz in 64-sample
//    blocks, one callback running all four in turn.
// Each callback is timed in thread CPU; the minor page faults the audio
// thread takes in each (getrusage, read outside the timed part) say how much
// of a slow callback is memory first touched there. Beside each case, a
// control: a fixed arithmetic loop as long as the case's median callback,
// timed the same way as often. It touches no memory and does the same work
// every time, so its slowest against its median is the machine's own
// one-run extra (interrupts, the hypervisor, other builds' load), which no
// change of ours can take out.
//
// Prints its figures as a section of docs/performance.md; with --write-docs
// it also replaces that section in the checkout's file.
//
// Usage: bench_OneRunCallbacks [seconds per run, default 9] [runs, default 3] [--write-docs]

#include "BlockTiming.h"
#include "DocSection.h"

#include "processor/LarchmereEffectsAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using namespace larchmere::bench;

constexpr double kSwitchEverySeconds = 1.5;
constexpr int kOctaveMode = 3;
constexpr int kOctaveInstances = 4;

long threadMinorFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

struct Callback
{
    double microseconds = 0.0;
    long faults = 0;
};

struct Run
{
    std::vector<Callback> callbacks;
    long faultsInPrepare = 0;
};

// Runs `seconds` of callbacks over freshly prepared instances, the first
// callback straight after prepare as a host's would be.
Run runCallbacks (double sampleRate,
                  int blockSize,
                  int instances,
                  bool octaveOnly,
                  double seconds,
                  const juce::AudioBuffer<float>& music)
{
    Run run;
    const auto faultsBefore = threadMinorFaults();
    std::vector<std::unique_ptr<Runner>> runners;
    for (int i = 0; i < instances; ++i)
    {
        auto runner = std::make_unique<Runner> (blockSize);
        runner->processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        runner->processor.presetManager.applyFactory (0);
        if (octaveOnly)
            setMode (runner->processor, kOctaveMode);
        runner->processor.prepareToPlay (sampleRate, blockSize);
        runner->position = (i * music.getNumSamples() / std::max (1, instances)) / blockSize * blockSize;
        runners.push_back (std::move (runner));
    }
    run.faultsInPrepare = threadMinorFaults() - faultsBefore;

    const auto blocks = int (seconds * sampleRate) / blockSize;
    const auto switchEvery = int (kSwitchEverySeconds * sampleRate) / blockSize;
    run.callbacks.reserve (size_t (blocks));
    for (int b = 0; b < blocks; ++b)
    {
        if (! octaveOnly && b > 0 && b % switchEvery == 0)
            setMode (runners.front()->processor, (modeOf (runners.front()->processor) + 1) % kNumModes);
        const auto faults = threadMinorFaults();
        const auto start = threadCpuSeconds();
        for (auto& runner : runners)
            runner->processBlocks (music, 1);
        const auto microseconds = (threadCpuSeconds() - start) * 1.0e6;
        run.callbacks.push_back ({ microseconds, threadMinorFaults() - faults });
    }
    return run;
}

// A loop of dependent multiply-adds, the same work every time whatever the
// memory does; the result goes to a volatile so that the loop stays.
volatile double fixedWorkResult = 1.0;
void fixedWork (long iterations)
{
    double x = fixedWorkResult;
    for (long i = 0; i < iterations; ++i)
        x = x * 0.9999999 + 1.0e-7;
    fixedWorkResult = x;
}

Run runControl (double medianMicroseconds, int callbacks)
{
    constexpr long kCalibration = 200000;
    auto start = threadCpuSeconds();
    fixedWork (kCalibration);
    const auto perIteration = (threadCpuSeconds() - start) / double (kCalibration);
    const auto iterations = std::max (1L, long (medianMicroseconds * 1.0e-6 / perIteration));

    Run run;
    run.callbacks.reserve (size_t (callbacks));
    for (int b = 0; b < callbacks; ++b)
    {
        const auto faults = threadMinorFaults();
        start = threadCpuSeconds();
        fixedWork (iterations);
        const auto microseconds = (threadCpuSeconds() - start) * 1.0e6;
        run.callbacks.push_back ({ microseconds, threadMinorFaults() - faults });
    }
    return run;
}

double medianOf (const Run& run)
{
    std::vector<double> times;
    for (const auto& callback : run.callbacks)
        times.push_back (callback.microseconds);
    return median (times);
}

struct Summary
{
    double median = 0.0, slowest = 0.0;
    size_t slowestAt = 0;
    long faultsThere = 0, faults = 0, earlyFaults = 0;
};

Summary summarise (const Run& run)
{
    Summary summary;
    std::vector<double> times;
    const auto& callbacks = run.callbacks;
    for (size_t b = 0; b < callbacks.size(); ++b)
    {
        times.push_back (callbacks[b].microseconds);
        summary.faults += callbacks[b].faults;
        if (b < 10)
            summary.earlyFaults += callbacks[b].faults;
        if (callbacks[b].microseconds > callbacks[summary.slowestAt].microseconds)
            summary.slowestAt = b;
    }
    summary.median = median (times);
    if (! callbacks.empty())
    {
        summary.slowest = callbacks[summary.slowestAt].microseconds;
        summary.faultsThere = callbacks[summary.slowestAt].faults;
    }
    return summary;
}

// One row per run: ours, then the control of the same median.
juce::String tableOf (double sampleRate, int blockSize, const std::vector<Run>& runs, const std::vector<Run>& controls)
{
    const auto budget = 1.0e6 * blockSize / sampleRate;
    juce::String md;
    md << "| Run | Median, us | Slowest, us | At callback | Slowest / budget | Slowest / median | Page faults: run, "
          "first 10, slowest | Control: slowest / budget | Control: slowest / median |\n"
       << "|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (size_t r = 0; r < runs.size(); ++r)
    {
        const auto ours = summarise (runs[r]);
        const auto control = summarise (controls[r]);
        md << "| " << int (r + 1) << " | " << juce::String (ours.median, 1) << " | " << juce::String (ours.slowest, 1)
           << " | " << int (ours.slowestAt) << " | " << juce::String (ours.slowest / budget, 3) << " | "
           << juce::String (ours.slowest / ours.median, 2) << "x | " << juce::String (ours.faults) << ", "
           << juce::String (ours.earlyFaults) << ", " << juce::String (ours.faultsThere) << " | "
           << juce::String (control.slowest / budget, 3) << " | " << juce::String (control.slowest / control.median, 2)
           << "x |\n";
    }
    return md;
}

juce::String loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto [writeDocs, arguments] = larchmere::bench::parseArguments (argc, argv);
    const auto seconds = arguments.size() > 0 ? std::max (1.0, arguments[0].getDoubleValue()) : 9.0;
    const auto runs = arguments.size() > 1 ? std::max (1, arguments[1].getIntValue()) : 3;

    struct Case
    {
        const char* name;
        double sampleRate;
        int blockSize, instances;
        bool octaveOnly;
    };
    const Case cases[] = {
        { "Default, mode moving on every 1.5 s", 48000.0, 32, 1, false },
        { "Default, mode moving on every 1.5 s", 192000.0, 64, 1, false },
        { "Four instances in Octave, prepared together", 192000.0, 64, kOctaveInstances, true },
    };
    const auto loadAtStart = loadAverage();
    juce::String tables;
    for (const auto& c : cases)
    {
        const auto music = makeMusic (c.sampleRate);
        std::vector<Run> results, controls;
        for (int r = 0; r < runs; ++r)
        {
            results.push_back (runCallbacks (c.sampleRate, c.blockSize, c.instances, c.octaveOnly, seconds, music));
            controls.push_back (runControl (medianOf (results.back()), int (results.back().callbacks.size())));
        }
        tables << "\n"
               << c.name << ", " << juce::String (c.sampleRate / 1000.0, 0) << " kHz, " << c.blockSize
               << "-sample blocks (a budget of " << juce::String (1.0e6 * c.blockSize / c.sampleRate, 1) << " us):\n\n"
               << tableOf (c.sampleRate, c.blockSize, results, controls);
    }

    juce::String md;
    md << "## The slowest callback of one run\n\n"
       << "Written by `build/bench_OneRunCallbacks` (`benchmarks/OneRunCallbacks.cpp`) on "
       << juce::SystemStats::getCpuModel() << ", " << juce::SystemStats::getNumCpus() << " cores, load average "
       << loadAtStart << " at the start and " << loadAverage() << " at the end, "
       << juce::Time::getCurrentTime().formatted ("%Y-%m-%d") << ".\n\n"
       << "The tables above keep, block by block, the fastest of several identical runs. A host meets one run: "
          "here each row is a single run of "
       << juce::String (seconds, 0)
       << " s from freshly constructed and prepared instances, each callback timed in thread CPU, with the page "
          "faults the audio thread takes in it (in the whole run, in its first 10 callbacks and in its slowest). A "
          "slowest callback of the plug-in's own making would come back at the same callback in every run; one "
          "that moves from run to run is the machine's. "
          "Beside each run, a control: a fixed loop of arithmetic as long as the run's median callback, timed as "
          "often in the same way. It touches no memory and does the same work every time, so its slowest against "
          "its median is what the machine itself adds to a single run (interrupts, the hypervisor, the other "
          "builds on it), which no change to the plug-in can take out.\n"
       << tables;

    std::printf ("%s", md.toRawUTF8());
    if (writeDocs)
    {
        const auto doc = juce::File (LARCHMERE_SOURCE_DIR).getChildFile ("docs").getChildFile ("performance.md");
        if (! replaceSection (doc, kOneRunMarker, md))
        {
            std::fprintf (stderr, "bench_OneRunCallbacks: could not write %s\n", doc.getFullPathName().toRawUTF8());
            return 1;
        }
        std::fprintf (stderr, "wrote %s\n", doc.getFullPathName().toRawUTF8());
    }
    return 0;
}
