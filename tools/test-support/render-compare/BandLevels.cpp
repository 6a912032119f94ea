#include "BandLevels.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
// Power below this reads as silence rather than as minus infinity.
constexpr double kFloorPower = 1.0e-30;
} // namespace

std::vector<double> BandLevels::measure (const float* samples, int numSamples, double sampleRate)
{
    // One transform over the whole signal, zero-padded: the bands sum many
    // bins each, so no window is needed for levels to a tenth of a decibel.
    int order = 1;
    while ((1 << order) < numSamples)
        ++order;
    const int size = 1 << order;
    std::vector<float> data (size_t (2 * size), 0.0f);
    std::copy (samples, samples + numSamples, data.begin());
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data(), true);

    const double binHz = sampleRate / size;
    std::vector<double> levels;
    for (int band = 0; centreHz (band) * std::sqrt (2.0) < sampleRate / 2.0; ++band)
    {
        const auto low = int (std::ceil (centreHz (band) / std::sqrt (2.0) / binHz));
        const auto high = int (std::ceil (centreHz (band) * std::sqrt (2.0) / binHz));
        double power = 0.0;
        for (int bin = low; bin < high && bin <= size / 2; ++bin)
            power += double (data[size_t (bin)]) * double (data[size_t (bin)]);
        levels.push_back (10.0 * std::log10 (power + kFloorPower));
    }
    return levels;
}
