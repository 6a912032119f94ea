/*
 * Counts silent samples across blocks and ends the tail when the run is long enough or the maximum
 * is reached. prepare() must come first, and again before each new tail, since it resets the
 * counters. After the end, samplesToKeep() returns 0.
 */
#include "TailDetector.h"

#include <cmath>

void TailDetector::prepare (double sampleRate, double maxTailSeconds)
{
    threshold = juce::Decibels::decibelsToGain (float (kSilenceDb));
    holdSamples = juce::roundToInt (kHoldSeconds * sampleRate);
    maxSamples = juce::int64 (std::llround (maxTailSeconds * sampleRate));
    silentRun = 0;
    rendered = 0;
    finished = maxSamples <= 0;
}

int TailDetector::samplesToKeep (const juce::AudioBuffer<float>& block, int numSamples)
{
    for (int i = 0; i < numSamples && ! finished; ++i)
    {
        bool silent = true;
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            silent = silent && std::abs (block.getSample (channel, i)) < threshold;

        silentRun = silent ? silentRun + 1 : 0;
        ++rendered;
        // The hold itself is kept: at 48 kHz it is 24000 samples, so after 23900 silent ones a
        // silent block of 512 returns 100.
        if (silentRun >= holdSamples || rendered >= maxSamples)
        {
            finished = true;
            return i + 1;
        }
    }
    return finished ? 0 : numSamples;
}
