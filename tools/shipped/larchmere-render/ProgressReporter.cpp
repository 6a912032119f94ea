/*
 * Keeps one status line on stderr up to date while samples are rendered. update() records the
 * position on each call but redraws only in bar style and only after the interval has passed.
 * finish() uses that recorded position for the closing bar, then prints the summary unless the
 * style is quiet. Elapsed time, and with it the speed, counts from construction.
 */
#include "ProgressReporter.h"

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr double kRedrawIntervalSeconds = 0.1;
constexpr int kBarWidth = 30;
} // namespace

ProgressReporter::Style ProgressReporter::styleForStderr (bool quiet)
{
    if (quiet)
        return Style::quiet;
    return isatty (fileno (stderr)) ? Style::bar : Style::summaryOnly;
}

// Expecting at least 1 sample keeps drawBar() from dividing by zero.
ProgressReporter::ProgressReporter (Style reportStyle, double rate, juce::int64 expected)
    : style (reportStyle)
    , sampleRate (rate)
    , expectedSamples (juce::jmax (juce::int64 (1), expected))
    , startTicks (juce::Time::getMillisecondCounterHiRes())
{
}

double ProgressReporter::elapsedSeconds() const
{
    return (juce::Time::getMillisecondCounterHiRes() - startTicks) * 0.001;
}

double ProgressReporter::speed (juce::int64 samplesDone) const
{
    const auto elapsed = elapsedSeconds();
    // 441000 samples at 44100 Hz are 10 s of audio; rendered in 2 s, that is 5x.
    return elapsed > 0.0 ? double (samplesDone) / sampleRate / elapsed : 0.0;
}

void ProgressReporter::update (juce::int64 samplesDone, bool inTail)
{
    lastSamples = samplesDone;
    if (style != Style::bar)
        return;
    // lastDrawSeconds starts at -1, so the first update draws at once.
    const auto now = elapsedSeconds();
    if (now - lastDrawSeconds < kRedrawIntervalSeconds)
        return;
    lastDrawSeconds = now;
    drawBar (samplesDone, inTail);
}

void ProgressReporter::drawBar (juce::int64 samplesDone, bool inTail)
{
    // The tail's length is only known once it has died away, so the estimate
    // may finish early; the bar then jumps to 100 %.
    const auto fraction = juce::jlimit (0.0, 1.0, double (samplesDone) / double (expectedSamples));
    // Half done gives 15 hashes and 15 dashes.
    const auto filled = juce::roundToInt (fraction * kBarWidth);
    const auto bar =
        juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", kBarWidth - filled);
    // The carriage return makes each draw overwrite the last, and the padded fields keep old
    // characters from showing.
    std::fprintf (stderr,
                  "\r[%s] %3d%%  %7.2f s%s  %6.1fx realtime ",
                  bar.toRawUTF8(),
                  juce::roundToInt (fraction * 100.0),
                  double (samplesDone) / sampleRate,
                  inTail ? " (tail)" : "       ",
                  speed (samplesDone));
    std::fflush (stderr);
    barShown = true;
}

void ProgressReporter::finish (const juce::String& summaryLine)
{
    if (style == Style::quiet)
        return;
    if (style == Style::bar)
    {
        // What was rendered becomes the whole, so after any samples the last bar reads 100 %.
        expectedSamples = juce::jmax (juce::int64 (1), lastSamples);
        drawBar (lastSamples, false);
        std::fprintf (stderr, "\n");
    }
    std::fprintf (stderr, "%s\n", summaryLine.toRawUTF8());
    std::fflush (stderr);
}
