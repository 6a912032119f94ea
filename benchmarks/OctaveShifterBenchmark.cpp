// Cost of the octave shifter in nanoseconds per sample and channel at 48 kHz,
// one shifter per channel as the engine runs them. Prints the fastest and the
// median of several repeats. Then where in the hop one shifter's work falls:
// every sample's call timed on its own, the median per position in the hop
// over many hops, listed where it stands out from the plain samples (the
// positions where a step of the frame runs). Runs with denormals flushed,
// as the audio thread does.

#include "engine/echo/OctaveShifter.h"
#include "engine/shared/EngineConstants.h"

#include "helpers/ThreadCpuTime.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

// Wall time, not thread CPU: reading the thread's CPU clock costs more than
// a plain sample's call. Taken as the tenth percentile over the hops, which
// leaves out most of what other processes cost this one.
double wallNanoseconds()
{
    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

void printStepCosts (const std::vector<float>& input)
{
    constexpr int kHop = larchmere::OctaveShifter::kAnalysisHop;
    constexpr double kStandsOut = 200.0; // nanoseconds above a plain sample's call
    larchmere::OctaveShifter shifter;
    shifter.prepare (larchmere::EngineSpec {});
    std::vector<std::vector<double>> perPosition (kHop);
    double checksum = 0.0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        const double start = wallNanoseconds();
        checksum += shifter.processSample (input[i]);
        const double elapsed = wallNanoseconds() - start;
        if (i >= size_t (larchmere::OctaveShifter::kFrameSize)) // the frames have started
            perPosition[i % kHop].push_back (elapsed);
    }
    std::vector<double> typical;
    for (auto& times : perPosition)
    {
        std::sort (times.begin(), times.end());
        typical.push_back (times[times.size() / 10]);
    }
    auto sorted = typical;
    std::sort (sorted.begin(), sorted.end());
    const auto plain = sorted[sorted.size() / 2];
    double total = 0.0;
    std::printf ("One shifter's steps: the calls that stand out, by sample of the hop (10th percentile over %zu "
                 "hops, wall clock):\n",
                 perPosition.front().size());
    for (int p = 0; p < kHop; ++p)
        if (typical[(size_t)p] > plain + kStandsOut)
        {
            std::printf ("  sample %3d: %5.2f us\n", p, typical[(size_t)p] * 1.0e-3);
            total += typical[(size_t)p] - plain;
        }
    std::printf ("  together %.2f us per frame   [%g]\n", total * 1.0e-3, checksum);
}

int main()
{
    const juce::ScopedNoDenormals asOnTheAudioThread;
    constexpr double kSampleRate = 48000.0;
    constexpr int kChannels = 2;
    constexpr int kRepeats = 7;
    const int numSamples = (int)(2.0 * kSampleRate);

    std::vector<float> input ((size_t)numSamples);
    for (int i = 0; i < numSamples; ++i)
        input[(size_t)i] = (float)(0.3 * std::sin (2.0 * larchmere::kPi * 220.0 * i / kSampleRate) +
                                   0.1 * std::sin (2.0 * larchmere::kPi * 1330.0 * i / kSampleRate));

    larchmere::OctaveShifter shifters[kChannels];
    for (auto& s : shifters)
        s.prepare (larchmere::EngineSpec {});

    std::vector<double> nsPerSample;
    double checksum = 0.0;
    for (int r = 0; r < kRepeats; ++r)
    {
        const double start = larchmere::test::threadCpuSeconds();
        for (int i = 0; i < numSamples; ++i)
            for (auto& s : shifters)
                checksum += s.processSample (input[(size_t)i]);
        const double elapsed = (larchmere::test::threadCpuSeconds() - start) * 1.0e9;
        nsPerSample.push_back (elapsed / (double (numSamples) * kChannels));
    }

    printStepCosts (input);

    std::sort (nsPerSample.begin(), nsPerSample.end());
    std::printf ("OctaveShifter at 48 kHz, %d channels: %.1f ns/sample/channel (median %.1f)   [%g]\n",
                 kChannels,
                 nsPerSample.front(),
                 nsPerSample[nsPerSample.size() / 2],
                 checksum);
    return 0;
}
