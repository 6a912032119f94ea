/*
 * Records the input into a ring per channel and reads it back through two windowed grains that
 * share one phase. Sample index j counts from the writer, so the writer must stay put while a
 * sub-block is recorded and read by j. The phase belongs to both channels and moves once per
 * sample, after both have been read.
 */
#include "engine/ReverseGrains.h"

#include "engine/CatmullRom.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace larchmere
{
namespace
{
// Keeps the nearest grain read clear of the samples being written.
constexpr double kReadMarginSamples = 4.0;
} // namespace

void ReverseGrains::prepare (int newLength)
{
    length = newLength;
    for (auto& recording : recordings)
        recording.assign (size_t (length), 0.0f);
    reset();
}

void ReverseGrains::clear() noexcept
{
    for (auto& recording : recordings)
        std::fill (recording.begin(), recording.end(), 0.0f);
    phase = 0.0;
}

void ReverseGrains::reset() noexcept
{
    clear();
    writePosition = 0;
}

void ReverseGrains::record (int channel, int j, float x) noexcept
{
    recordings[size_t (channel)][size_t ((writePosition + j) % length)] = x;
}

float ReverseGrains::addGrains (int channel, int j, double delay, float sum) const noexcept
{
    const auto* recording = recordings[size_t (channel)].data();
    auto result = sum;
    for (const auto offset : { 0.0, 0.5 })
    {
        auto g = phase + offset;
        if (g >= 1.0)
            g -= 1.0;
        const auto sine = std::sin (juce::MathConstants<double>::pi * g);
        const auto window = float (sine * sine);
        // At phase 0.25 and a delay of 1000, the grains read 504 and 1504 samples back, each with
        // weight 0.5.
        result += window * catmullRomRead (recording, length, writePosition + j, 2.0 * g * delay + kReadMarginSamples);
    }
    return result;
}

void ReverseGrains::advancePhase (double delay) noexcept
{
    phase += 1.0 / std::max (delay, 1.0);
    if (phase >= 1.0)
        phase -= std::floor (phase);
}

void ReverseGrains::advanceWriter() noexcept
{
    if (++writePosition >= length)
        writePosition = 0;
}
} // namespace larchmere
