#include "engine/echo/HeadReader.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace larchmere
{
namespace
{
constexpr std::array<std::array<int, 3>, HeadReader::kNumChoices> kHeadMultipliers { {
    { 1, 0, 0 },
    { 1, 2, 0 },
    { 2, 3, 0 },
    { 1, 2, 3 },
} };
constexpr std::array<int, HeadReader::kNumChoices> kHeadCounts { 1, 2, 2, 3 };
} // namespace

void HeadReader::setChoice (int newChoice) noexcept
{
    choice = juce::jlimit (0, kNumChoices - 1, newChoice);
}

float HeadReader::read (const RingBuffer& line,
                        int offset,
                        double headDelay,
                        double compensation,
                        double minDelay,
                        double maxDelay) const noexcept
{
    const auto& multipliers = kHeadMultipliers[size_t (choice)];
    const auto count = kHeadCounts[size_t (choice)];
    auto sum = 0.0f;
    for (int h = 0; h < count; ++h)
    {
        const auto delay = std::clamp (double (multipliers[size_t (h)]) * headDelay - compensation, minDelay, maxDelay);
        sum += line.read (offset, delay);
    }
    return sum / std::sqrt (float (count));
}
} // namespace larchmere
