#pragma once

// Measurements shared by the audio tests: test tones, levels in dB and a
// windowed magnitude spectrum with its local peaks.

#include "engine/shared/EngineConstants.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace larchmere::test
{
inline std::vector<float> sine (double frequency, double sampleRate, int numSamples, double amplitude)
{
    std::vector<float> out ((size_t)numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t)i] = static_cast<float> (amplitude * std::sin (2.0 * kPi * frequency * i / sampleRate));
    return out;
}

inline double rms (const float* data, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += static_cast<double> (data[i]) * data[i];
    return std::sqrt (sum / std::max (numSamples, 1));
}

inline double peakAbs (const float* data, int numSamples)
{
    double peak = 0.0;
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, static_cast<double> (std::abs (data[i])));
    return peak;
}

inline double toDb (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1e-300));
}

// Magnitude spectrum (bins 0 .. N/2) of the first 2^order samples under a
// 4-term Blackman-Harris window, whose side lobes (-92 dB) sit far below any
// level the tests compare.
inline std::vector<double> magnitudeSpectrum (const float* data, int order)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> buffer ((size_t)(2 * size), 0.0f);
    for (int i = 0; i < size; ++i)
    {
        const double x = 2.0 * kPi * i / size;
        const double w = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x);
        buffer[(size_t)i] = static_cast<float> (data[i] * w);
    }
    fft.performFrequencyOnlyForwardTransform (buffer.data(), true);
    return { buffer.begin(), buffer.begin() + size / 2 + 1 };
}

struct SpectralPeak
{
    int bin;
    double magnitude;
};

// Local maxima of a magnitude spectrum, largest first.
inline std::vector<SpectralPeak> spectralPeaks (const std::vector<double>& spectrum)
{
    std::vector<SpectralPeak> peaks;
    for (size_t k = 1; k + 1 < spectrum.size(); ++k)
        if (spectrum[k] > spectrum[k - 1] && spectrum[k] >= spectrum[k + 1])
            peaks.push_back ({ (int)k, spectrum[k] });
    std::sort (peaks.begin(), peaks.end(), [] (auto& a, auto& b) { return a.magnitude > b.magnitude; });
    return peaks;
}
} // namespace larchmere::test
