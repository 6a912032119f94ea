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
// Usage: bench_OneRunCallbacks [seconds per run, default 9] [runs, default 3]

#include "BlockTiming.h"

#include "core/processor/LarchmereEffectsAudioProcessor.h"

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

void report (const char* name, double sampleRate, int blockSize, const std::vector<Run>& runs)
{
    const auto budget = 1.0e6 * blockSize / sampleRate;
    std::printf ("\n%s, %.0f kHz, %d-sample blocks (budget %.1f us)\n\n", name, sampleRate / 1000.0, blockSize, budget);
    std::printf ("| Run | median us | slowest us | slowest / budget | slowest / median | at callback | faults there | "
                 "faults in run | in first 10 callbacks | in prepare |\n");
    std::printf ("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (size_t r = 0; r < runs.size(); ++r)
    {
        const auto& callbacks = runs[r].callbacks;
        std::vector<double> times;
        long faults = 0, earlyFaults = 0;
        size_t slowest = 0;
        for (size_t b = 0; b < callbacks.size(); ++b)
        {
            times.push_back (callbacks[b].microseconds);
            faults += callbacks[b].faults;
            if (b < 10)
                earlyFaults += callbacks[b].faults;
            if (callbacks[b].microseconds > callbacks[slowest].microseconds)
                slowest = b;
        }
        const auto middle = median (times);
        std::printf ("| %zu | %.1f | %.1f | %.3f | %.2fx | %zu | %ld | %ld | %ld | %ld |\n",
                     r + 1,
                     middle,
                     callbacks[slowest].microseconds,
                     callbacks[slowest].microseconds / budget,
                     callbacks[slowest].microseconds / middle,
                     slowest,
                     callbacks[slowest].faults,
                     faults,
                     earlyFaults,
                     runs[r].faultsInPrepare);
    }
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 9.0;
    const auto runs = argc > 2 ? std::max (1, std::atoi (argv[2])) : 3;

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
    std::printf ("One run per row, each from fresh instances; thread CPU per callback\n");
    for (const auto& c : cases)
    {
        const auto music = makeMusic (c.sampleRate);
        std::vector<Run> results, controls;
        for (int r = 0; r < runs; ++r)
        {
            results.push_back (runCallbacks (c.sampleRate, c.blockSize, c.instances, c.octaveOnly, seconds, music));
            controls.push_back (runControl (medianOf (results.back()), int (results.back().callbacks.size())));
        }
        report (c.name, c.sampleRate, c.blockSize, results);
        report ("  control: fixed arithmetic as long as the median callback", c.sampleRate, c.blockSize, controls);
    }
    return 0;
}
