// Prints how fast the offline renderer runs the whole processor: the demo
// phrase through each demo preset with a fixed ten-second tail, at the
// default host block size, as seconds of audio per second of CPU time.
// Figures only; nothing here passes or fails.

#include "DemoPhrase.h"
#include "DemoRenderer.h"
#include "OfflineHost.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <ctime>

namespace
{
constexpr double kTailSeconds = 10.0;
constexpr int kRuns = 3; // the best of a few runs hides some of a shared machine's noise

double processCpuSeconds()
{
    return double (std::clock()) / CLOCKS_PER_SEC;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto phrase = DemoPhrase::generate();

    std::printf ("%-20s %12s %14s\n", "preset", "audio (s)", "x realtime");
    for (const auto& name : DemoRenderer::presetNames())
    {
        double best = 0.0;
        double audioSeconds = 0.0;
        for (int run = 0; run < kRuns; ++run)
        {
            RenderOptions options;
            options.preset = name;
            OfflineHost host;
            if (host.applySettings (options).isNotEmpty() ||
                host.prepare (DemoPhrase::kSampleRate, 2, options.blockSize, options.bpm).isNotEmpty())
                return 1;

            const auto start = processCpuSeconds();
            const auto stats = host.render (
                phrase.getNumSamples(),
                [&] (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
                {
                    for (int channel = 0; channel < 2; ++channel)
                        block.copyFrom (channel, 0, phrase, channel, int (position), numSamples);
                },
                [] (const juce::AudioBuffer<float>&, int) { return true; },
                kTailSeconds,
                [] (juce::int64, bool) {},
                [] { return false; });
            const auto cpu = processCpuSeconds() - start;
            audioSeconds = double (stats.inputSamples + stats.tailSamples) / DemoPhrase::kSampleRate;
            best = juce::jmax (best, cpu > 0.0 ? audioSeconds / cpu : 0.0);
        }
        std::printf ("%-20s %12.2f %14.1f\n", name.toRawUTF8(), audioSeconds, best);
    }
    return 0;
}
