// larchmere-echo-times RECORDING.wav [EARLIEST_MS LATEST_MS]
//
// Prints one line per channel: "channel N click_ms C echo_ms E echo_db D",
// where E is the time from the click's peak to its first echo's peak and D
// the echo's level relative to the click. Exits 1 when a channel has no
// click or no echo in the window (default 60 to 250 ms after the click).

#include "EchoFinder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
constexpr double kDefaultEarliestMs = 60.0;
constexpr double kDefaultLatestMs = 250.0;
constexpr double kMsPerSecond = 1000.0;

double sampleToMs (int sample, double sampleRate)
{
    return sample * kMsPerSecond / sampleRate;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2 && argc != 4)
    {
        std::fprintf (stderr, "usage: larchmere-echo-times RECORDING.wav [EARLIEST_MS LATEST_MS]\n");
        return 2;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        std::fprintf (stderr, "larchmere-echo-times: cannot read %s\n", argv[1]);
        return 2;
    }

    const auto length = int (reader->lengthInSamples);
    juce::AudioBuffer<float> recording (int (reader->numChannels), length);
    reader->read (&recording, 0, length, 0, true, true);

    const auto sampleRate = reader->sampleRate;
    const EchoFinder finder (sampleRate,
                             argc == 4 ? std::atof (argv[2]) : kDefaultEarliestMs,
                             argc == 4 ? std::atof (argv[3]) : kDefaultLatestMs);

    auto status = 0;
    for (int channel = 0; channel < recording.getNumChannels(); ++channel)
    {
        const auto found = finder.find (recording.getReadPointer (channel), length);
        if (found.clickSample < 0 || found.echoSample < 0)
        {
            std::printf ("channel %d no click or no echo\n", channel + 1);
            status = 1;
            continue;
        }
        std::printf ("channel %d click_ms %.3f echo_ms %.3f echo_db %.1f\n",
                     channel + 1,
                     sampleToMs (found.clickSample, sampleRate),
                     sampleToMs (found.echoSample - found.clickSample, sampleRate),
                     juce::Decibels::gainToDecibels (found.echoLevel / found.clickLevel));
    }
    return status;
}
