#include "engine/tape/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace larchmere
{
namespace
{
// The designs of JUCE's maximum-quality 2x stage: a wider, deeper filter on
// the way up (its images would be shaped by the tape's nonlinearities) than on
// the way down.
constexpr float kUpTransitionWidth = 0.05f;
constexpr float kUpStopbandDb = -90.0f;
constexpr float kDownTransitionWidth = 0.06f;
constexpr float kDownStopbandDb = -75.0f;

constexpr int kFloatsPerFrame = HalfBandOversampler::kNumChannels;
constexpr int kFramesPerPass = 4;
constexpr int kSpareFrames = kFramesPerPass - 1; // for a block that ends inside a pass

// Both channels of four neighbouring frames: the compiler's own vector type,
// so the baseline build runs it as two SSE2 halves and the AVX2/FMA build in
// one register.
using Float8 = float __attribute__ ((vector_size (32)));

inline void loadFrames (const float* frames, Float8& lanes) noexcept
{
    std::memcpy (&lanes, frames, sizeof lanes);
}

// The pair taps over four frames: each pair's two samples added, then
// multiplied once; oldest and newest are the outermost pair's frames.
LARCHMERE_KERNEL inline void
sumPairs (const std::vector<float>& pairTaps, const float* oldest, const float* newest, Float8& sum) noexcept
{
    sum = Float8 {};
    for (size_t j = 0; j < pairTaps.size(); ++j)
    {
        Float8 older, newer;
        loadFrames (oldest + int (j) * kFloatsPerFrame, older);
        loadFrames (newest - int (j) * kFloatsPerFrame, newer);
        sum += (older + newer) * pairTaps[j];
    }
}

// Moves the last `keep` frames of a block's history to its front.
void keepLastFrames (std::vector<float>& history, int blockFrames, int keep) noexcept
{
    std::copy_n (history.begin() + blockFrames * kFloatsPerFrame, keep * kFloatsPerFrame, history.begin());
}

// Stores both channels of one frame.
void putFrame (std::vector<float>& history, int frame, float left, float right) noexcept
{
    history[size_t (frame * kFloatsPerFrame)] = left;
    history[size_t (frame * kFloatsPerFrame + 1)] = right;
}
} // namespace

HalfBandOversampler::HalfBandFilter HalfBandOversampler::design (float transitionWidth, float stopbandDb)
{
    const auto fir =
        juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDb);
    const float* taps = fir->getRawCoefficients();
    const auto numTaps = int (fir->getFilterOrder()) + 1;

    HalfBandFilter filter;
    filter.centre = (numTaps - 1) / 2;
    filter.centreTap = taps[filter.centre];
    // The phase split below relies on the half-band shape: an odd length
    // whose centre sits at an odd index, so the taps at odd distances from it
    // (the even indices) carry the filter and the others are zero.
    jassert (numTaps % 2 == 1 && filter.centre % 2 == 1);
    for (int k = 0; k < filter.centre; ++k)
    {
        jassert (taps[k] == taps[numTaps - 1 - k]);
        if (k % 2 == 0)
            filter.pairTaps.push_back (taps[k]);
        else
            jassert (taps[k] == 0.0f);
    }
    return filter;
}

void HalfBandOversampler::prepare (const EngineSpec& spec)
{
    maximumBlock = std::max (1, spec.maximumBlock);
    wideBuild = spec.wideBuild;
    upFilter = design (kUpTransitionWidth, kUpStopbandDb);
    downFilter = design (kDownTransitionWidth, kDownStopbandDb);

    // Each filter delays by half its order at the higher rate.
    latencySamples = double (upFilter.centre + downFilter.centre) / 2.0;
    jassert (latencySamples == std::floor (latencySamples)); // no fractional delay to add

    upReach = upFilter.centre;
    downEvenReach = downFilter.centre;
    downOddDelay = (downFilter.centre + 1) / 2;

    auto frames = [this] (int reach) { return size_t ((reach + maximumBlock + kSpareFrames) * kFloatsPerFrame); };
    upHistory.assign (frames (upReach), 0.0f);
    downEvenHistory.assign (frames (downEvenReach), 0.0f);
    downOddHistory.assign (frames (downOddDelay), 0.0f);
    for (auto& channel : upsampled)
        channel.assign (size_t (2 * maximumBlock), 0.0f);
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto* history : { &upHistory, &downEvenHistory, &downOddHistory })
        std::fill (history->begin(), history->end(), 0.0f);
    for (auto& channel : upsampled)
        std::fill (channel.begin(), channel.end(), 0.0f);
}

// Even outputs: the pair taps over the doubled input; odd outputs: the input
// half the filter back, times the centre tap. The doubling restores the level
// the zero-stuffing halves.
void HalfBandOversampler::processUp (const float* const* input, int n) noexcept
{
    jassert (n <= maximumBlock);
    n = std::min (n, maximumBlock);
    if (n <= 0)
        return;
    for (int i = 0; i < n; ++i)
        putFrame (upHistory, upReach + i, 2.0f * input[0][i], 2.0f * input[1][i]);
    for (int spare = 0; spare < kSpareFrames; ++spare)
        putFrame (upHistory, upReach + n + spare, 0.0f, 0.0f);

    instructions::run (wideBuild,
                       [&]() LARCHMERE_KERNEL
                       {
                           const float* history = upHistory.data();
                           const int centreDelay = (upReach - 1) / 2;
                           for (int i = 0; i < n; i += kFramesPerPass)
                           {
                               const float* newest = history + (upReach + i) * kFloatsPerFrame;
                               const float* oldest = history + i * kFloatsPerFrame;
                               Float8 sum;
                               sumPairs (upFilter.pairTaps, oldest, newest, sum);
                               alignas (32) float even[kFramesPerPass * kFloatsPerFrame];
                               std::memcpy (even, &sum, sizeof even);

                               const float* centre = newest - centreDelay * kFloatsPerFrame;
                               for (int f = 0; f < kFramesPerPass && i + f < n; ++f)
                                   for (int c = 0; c < kNumChannels; ++c)
                                   {
                                       upsampled[c][size_t (2 * (i + f))] = even[f * kFloatsPerFrame + c];
                                       upsampled[c][size_t (2 * (i + f) + 1)] =
                                           centre[f * kFloatsPerFrame + c] * upFilter.centreTap;
                                   }
                           }
                       });
    keepLastFrames (upHistory, n, upReach);
}

// The pair taps over the even samples, then the odd samples half the filter
// back, times the centre tap.
void HalfBandOversampler::processDown (float* const* output, int n) noexcept
{
    jassert (n <= maximumBlock);
    n = std::min (n, maximumBlock);
    if (n <= 0)
        return;
    for (int i = 0; i < n; ++i)
    {
        putFrame (downEvenHistory, downEvenReach + i, upsampled[0][size_t (2 * i)], upsampled[1][size_t (2 * i)]);
        putFrame (downOddHistory, downOddDelay + i, upsampled[0][size_t (2 * i + 1)], upsampled[1][size_t (2 * i + 1)]);
    }
    for (int spare = 0; spare < kSpareFrames; ++spare)
    {
        putFrame (downEvenHistory, downEvenReach + n + spare, 0.0f, 0.0f);
        putFrame (downOddHistory, downOddDelay + n + spare, 0.0f, 0.0f);
    }

    instructions::run (wideBuild,
                       [&]() LARCHMERE_KERNEL
                       {
                           for (int i = 0; i < n; i += kFramesPerPass)
                           {
                               const float* newest = downEvenHistory.data() + (downEvenReach + i) * kFloatsPerFrame;
                               const float* oldest = downEvenHistory.data() + i * kFloatsPerFrame;
                               Float8 sum;
                               sumPairs (downFilter.pairTaps, oldest, newest, sum);
                               Float8 odd;
                               loadFrames (downOddHistory.data() + i * kFloatsPerFrame, odd);
                               sum += odd * downFilter.centreTap;
                               alignas (32) float out[kFramesPerPass * kFloatsPerFrame];
                               std::memcpy (out, &sum, sizeof out);

                               for (int f = 0; f < kFramesPerPass && i + f < n; ++f)
                                   for (int c = 0; c < kNumChannels; ++c)
                                       output[c][i + f] = out[f * kFloatsPerFrame + c];
                           }
                       });
    keepLastFrames (downEvenHistory, n, downEvenReach);
    keepLastFrames (downOddHistory, n, downOddDelay);
}
} // namespace larchmere
