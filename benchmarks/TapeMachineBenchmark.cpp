// Cost of TapeMachine::process in nanoseconds per sample and channel, for two
// channels of a music-like signal in the engine's 64-sample oversampled
// sub-blocks. Prints the fastest and the median of several repeats, in thread CPU time: the
// fastest is the best estimate of the code's own cost on a shared machine.

#include "engine/shared/EngineConstants.h"
#include "engine/tape/TapeMachine.h"

#include "helpers/ThreadCpuTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kChannels = 2;
constexpr int kBlock = 64;
constexpr double kSecondsPerRepeat = 2.0;
constexpr int kRepeats = 7;

// A few detuned partials under a slow swell, plus a little noise: enough
// movement to exercise the hysteresis substeps like real material.
std::vector<float> musicLike (double sampleRate, int numSamples, int channel)
{
    std::vector<float> out ((size_t)numSamples);
    unsigned state = 1234u + (unsigned)channel;
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        const double swell = 0.55 + 0.45 * std::sin (2.0 * larchmere::kPi * 0.7 * t);
        double x = 0.0;
        for (double f : { 110.0, 164.8, 220.5, 329.6, 880.0 })
            x += std::sin (2.0 * larchmere::kPi * f * (1.0 + 0.001 * channel) * t) / (1.0 + f / 220.0);
        state = state * 1664525u + 1013904223u;
        const double noise = (state >> 8) / double (1u << 24) - 0.5;
        out[(size_t)i] = static_cast<float> (0.25 * swell * x + 0.02 * noise);
    }
    return out;
}

struct Scenario
{
    const char* name;
    double hostRate;
    float drive;
    float wow;
};

void runScenario (const Scenario& s)
{
    const double modelRate = 2.0 * s.hostRate;
    const int numSamples = (int)(kSecondsPerRepeat * modelRate) / kBlock * kBlock;

    larchmere::TapeMachine machine;
    machine.prepare ({ modelRate, kBlock });
    machine.setLowPassOverride (7000.0);
    machine.setParameters (1.0f, s.drive, s.wow, 1.0f, true);

    std::vector<float> source[kChannels], work[kChannels];
    for (int c = 0; c < kChannels; ++c)
        source[c] = musicLike (modelRate, numSamples, c);

    std::vector<double> nsPerSample;
    double checksum = 0.0;
    for (int r = 0; r < kRepeats; ++r)
    {
        for (int c = 0; c < kChannels; ++c)
            work[c] = source[c];

        const double start = larchmere::test::threadCpuSeconds();
        for (int offset = 0; offset < numSamples; offset += kBlock)
        {
            float* channels[kChannels] = { work[0].data() + offset, work[1].data() + offset };
            machine.process (channels, kChannels, kBlock, 1.0f, 1.0f);
        }
        const double elapsed = (larchmere::test::threadCpuSeconds() - start) * 1.0e9;
        nsPerSample.push_back (elapsed / (double (numSamples) * kChannels));
        checksum += work[0][(size_t)numSamples - 1];
    }

    std::sort (nsPerSample.begin(), nsPerSample.end());
    const double best = nsPerSample.front();
    // Real time per host second: two model samples per host sample and channel.
    const double realTime = 1e9 / (best * 2.0 * kChannels * s.hostRate);
    std::printf ("%-34s %8.1f ns/sample/channel (median %6.1f)   %6.1fx real time for this unit alone   [%g]\n",
                 s.name,
                 best,
                 nsPerSample[nsPerSample.size() / 2],
                 realTime,
                 checksum);
}
} // namespace

int main()
{
    std::printf ("TapeMachine::process, 2 channels, blocks of %d at the model's rate (2 x host)\n", kBlock);
    for (const auto& s : { Scenario { "96 kHz host, drive 40 %, wow 30 %", 96000.0, 0.4f, 0.3f },
                           Scenario { "48 kHz host, drive 40 %, wow 30 %", 48000.0, 0.4f, 0.3f },
                           Scenario { "96 kHz host, drive 100 %, wow 100 %", 96000.0, 1.0f, 1.0f } })
        runScenario (s);
    return 0;
}
