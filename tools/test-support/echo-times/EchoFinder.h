#pragma once

// Finds a click and its first echo in one channel of a recording: the click
// is the loudest sample that has the whole search window after it, the echo
// the loudest sample in that window.
// Peaks rather than onsets are used because the echo has passed through the
// tape model and the filters, which round its front but keep its peak close
// to where the dry peak sits relative to the click.
class EchoFinder
{
public:
    struct Result
    {
        int clickSample = -1;
        int echoSample = -1;
        float clickLevel = 0.0f;
        float echoLevel = 0.0f;
    };

    // The echo is searched for between earliestMs and latestMs after the click.
    EchoFinder (double sampleRate, double earliestMs, double latestMs);

    Result find (const float* samples, int numSamples) const;

private:
    static int loudest (const float* samples, int begin, int end);

    int earliest;
    int latest;
};
