#pragma once

// Shows how a render is going on stderr: a live bar with percentage and speed
// when stderr is a terminal, only the closing summary line when it is not
// (logs, CI), and nothing at all with --quiet.

#include <juce_core/juce_core.h>

class ProgressReporter
{
public:
    enum class Style
    {
        bar,
        summaryOnly,
        quiet
    };

    static Style styleForStderr (bool quiet);

    ProgressReporter (Style style, double sampleRate, juce::int64 expectedSamples);

    void update (juce::int64 samplesDone, bool inTail);
    void finish (const juce::String& summaryLine);

    // Audio seconds rendered per second of wall time so far.
    double speed (juce::int64 samplesDone) const;
    double elapsedSeconds() const;

private:
    void drawBar (juce::int64 samplesDone, bool inTail);

    Style style;
    double sampleRate;
    juce::int64 expectedSamples;
    juce::int64 lastSamples = 0;
    double startTicks;
    double lastDrawSeconds = -1.0;
    bool barShown = false;
};
