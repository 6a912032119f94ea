#pragma once

// The level of a signal in each octave band, in decibels of power summed over
// the whole signal: what two renders of a mode whose fine detail follows the
// last bits of the arithmetic (the octave shifter's pitch tracking) still
// share when their samples do not.

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class BandLevels
{
public:
    // Octave bands centred on 31.25 Hz * 2^k, up to the one below Nyquist.
    static constexpr double kLowestCentreHz = 31.25;

    static std::vector<double> measure (const float* samples, int numSamples, double sampleRate);
    static double centreHz (int band) { return kLowestCentreHz * double (1 << band); }
};
