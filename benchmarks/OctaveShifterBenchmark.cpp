// Cost of the octave shifter in nanoseconds per sample and channel at 48 kHz,
// one shifter per channel as the engine runs them. Prints the fastest and the
// median of several repeats.

#include "engine/echo/OctaveShifter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

// CPU time of this thread: on a machine shared with other builds, wall time
// would mostly measure the waits for a core.
inline double threadCpuNanoseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

int main()
{
    constexpr double kSampleRate = 48000.0;
    constexpr int kChannels = 2;
    constexpr int kRepeats = 7;
    const int numSamples = (int)(2.0 * kSampleRate);

    std::vector<float> input ((size_t)numSamples);
    for (int i = 0; i < numSamples; ++i)
        input[(size_t)i] = (float)(0.3 * std::sin (2.0 * 3.141592653589793 * 220.0 * i / kSampleRate) +
                                   0.1 * std::sin (2.0 * 3.141592653589793 * 1330.0 * i / kSampleRate));

    larchmere::OctaveShifter shifters[kChannels];
    for (auto& s : shifters)
        s.prepare (larchmere::EngineSpec {});

    std::vector<double> nsPerSample;
    double checksum = 0.0;
    for (int r = 0; r < kRepeats; ++r)
    {
        const double start = threadCpuNanoseconds();
        for (int i = 0; i < numSamples; ++i)
            for (auto& s : shifters)
                checksum += s.processSample (input[(size_t)i]);
        const double elapsed = threadCpuNanoseconds() - start;
        nsPerSample.push_back (elapsed / (double (numSamples) * kChannels));
    }

    std::sort (nsPerSample.begin(), nsPerSample.end());
    std::printf ("OctaveShifter at 48 kHz, %d channels: %.1f ns/sample/channel (median %.1f)   [%g]\n",
                 kChannels,
                 nsPerSample.front(),
                 nsPerSample[nsPerSample.size() / 2],
                 checksum);
    return 0;
}
