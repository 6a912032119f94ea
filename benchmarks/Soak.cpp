// The long soak: an hour of audio (or the minutes given as the argument)
// under full feedback, random automation of every parameter every block,
// program changes and noise bursts between silences, rendered offline.
// Prints, minute by minute, the processing cost per block, the output peak
// and the resident memory, then the last minute's cost against the first.
// Figures only; nothing here passes or fails.
//
//     build/bench_Soak          # 60 minutes of audio
//     build/bench_Soak 5        # 5 minutes

#include "helpers/SoakSession.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double kDefaultMinutes = 60.0;
constexpr double kMeanBlock = (1.0 + larchmere::test::SoakSession::kMaxBlock) / 2.0;
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto minutes = argc > 1 ? std::atof (argv[1]) : kDefaultMinutes;
    if (! (minutes > 0.0))
    {
        std::fprintf (stderr, "usage: bench_Soak [minutes of audio]\n");
        return 2;
    }

    using larchmere::test::SoakSession;
    SoakSession session (2026);
    const auto blocksPerMinute = 60.0 * SoakSession::kSampleRate / kMeanBlock;
    double first = 0.0, last = 0.0;

    std::printf ("%6s %14s %12s %10s %12s\n", "minute", "us per block", "x realtime", "peak", "RSS (MiB)");
    const auto result = session.run (minutes * 60.0,
                                     [&] (const larchmere::test::SoakMinute& m)
                                     {
                                         const auto perBlockUs = m.cpuSeconds / blocksPerMinute * 1.0e6;
                                         std::printf ("%6d %14.2f %12.1f %10.3f %12.1f\n",
                                                      m.minute,
                                                      perBlockUs,
                                                      60.0 / m.cpuSeconds,
                                                      double (m.peak),
                                                      m.residentMiB);
                                         std::fflush (stdout);
                                         if (m.minute == 1)
                                             first = m.cpuSeconds;
                                         last = m.cpuSeconds;
                                     });

    std::printf ("audio %.0f s, non-finite samples %ld, peak %.3f, last minute's cost / first minute's %.3f\n",
                 result.audioSeconds,
                 result.nonFiniteSamples,
                 double (result.peak),
                 first > 0.0 ? last / first : 0.0);
    return 0;
}
