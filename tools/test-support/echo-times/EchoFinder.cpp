#include "EchoFinder.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMsPerSecond = 1000.0;
}

EchoFinder::EchoFinder (double sampleRate, double earliestMs, double latestMs)
    : earliest (int (std::lround (earliestMs * sampleRate / kMsPerSecond)))
    , latest (int (std::lround (latestMs * sampleRate / kMsPerSecond)))
{
}

EchoFinder::Result EchoFinder::find (const float* samples, int numSamples) const
{
    Result result;
    // Only a click with the whole window after it counts: a recording may
    // end, or start, in the middle of a click and its echoes.
    result.clickSample = loudest (samples, 0, numSamples - latest);
    if (result.clickSample < 0)
        return result;
    result.clickLevel = std::abs (samples[result.clickSample]);

    const auto begin = result.clickSample + earliest;
    const auto end = result.clickSample + latest;
    result.echoSample = loudest (samples, begin, end);
    if (result.echoSample >= 0)
        result.echoLevel = std::abs (samples[result.echoSample]);
    return result;
}

int EchoFinder::loudest (const float* samples, int begin, int end)
{
    auto best = -1;
    auto bestLevel = 0.0f;
    for (auto i = begin; i < end; ++i)
    {
        const auto level = std::abs (samples[i]);
        if (level > bestLevel)
        {
            best = i;
            bestLevel = level;
        }
    }
    return best;
}
