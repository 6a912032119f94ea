// The half-band oversampler against JUCE's own 2x equiripple FIR stage set up
// as the engine used it (maximum quality, integer latency): the same input in
// the same blocks, the same nonlinear processing at the higher rate, and the
// outputs of both ways compared sample by sample. Both run the same filters
// in the same order of operations, so they should agree to the last bit; the
// tolerance only leaves room for a compiler that fuses multiply-adds in one
// of them and not the other. A wrong tap, a phase off by one frame or a
// history that is not carried over between blocks is off by far more.

#include "engine/tape/HalfBandOversampler.h"
#include "engine/shared/EngineConstants.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace larchmere
{
namespace
{
constexpr int kMaxBlock = 32;
constexpr double kTolerance = 1.0e-6; // of full scale

std::unique_ptr<juce::dsp::Oversampling<float>> makeJuceOversampler()
{
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (2);
    oversampler->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                       0.05f,
                                       -90.0f,
                                       0.06f,
                                       -75.0f);
    oversampler->setUsingIntegerLatency (true);
    oversampler->initProcessing (size_t (kMaxBlock));
    return oversampler;
}

// Noise, a sine near the top of the band, a full-scale step and a lone
// impulse, different on each side, so both phases of both filters and the
// pair sums see large and small values.
float testSample (int channel, int i)
{
    const auto noise =
        float (((unsigned (i) * 2654435761u + unsigned (channel) * 40503u) >> 8) & 0xffffu) / 65536.0f - 0.5f;
    const auto sine = float (std::sin (0.45 * kPi * i + channel));
    const float step = (i / 200) % 2 == 0 ? 0.9f : -0.9f;
    const float impulse = i == 333 + channel ? 1.0f : 0.0f;
    return 0.3f * noise + 0.3f * sine + 0.3f * step + impulse;
}

// Something nonlinear at the higher rate, so the way down filters a signal
// with energy above the lower rate's band.
void shape (float* samples, int count)
{
    for (int i = 0; i < count; ++i)
        samples[i] = std::tanh (3.0f * samples[i]) + 0.1f * samples[i] * samples[i];
}

struct BlockCase
{
    const char* name;
    std::vector<int> blockSizes; // repeated until the signal ends
    int resetAfterBlock;         // -1: never
};

// Each pattern in the baseline build and in the AVX2/FMA one.
class HalfBandOversamplerMatchesJuce : public ::testing::TestWithParam<std::tuple<BlockCase, bool>>
{
};

TEST_P (HalfBandOversamplerMatchesJuce, SampleBySampleAndInLatency)
{
    const auto& [param, wide] = GetParam();
    if (wide && ! instructions::processorRunsWideBuild())
        GTEST_SKIP() << "this processor does not run the AVX2/FMA build";
    constexpr int kLength = 4000;

    auto reference = makeJuceOversampler();
    HalfBandOversampler oversampler;
    EngineSpec spec { 48000.0, kMaxBlock };
    spec.wideBuild = wide;
    oversampler.prepare (spec);
    EXPECT_EQ (oversampler.getLatencyInSamples(), double (reference->getLatencyInSamples()));

    double worstUp = 0.0, worstDown = 0.0;
    int worstDownAt = -1;
    int start = 0;
    for (int block = 0; start < kLength; ++block)
    {
        const int n = std::min (param.blockSizes[size_t (block) % param.blockSizes.size()], kLength - start);
        std::vector<float> ours[2], theirs[2];
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                ours[c].push_back (testSample (c, start + i));
                theirs[c].push_back (testSample (c, start + i));
            }

        float* oursPointers[2] = { ours[0].data(), ours[1].data() };
        oversampler.processUp (oursPointers, n);
        float* theirPointers[2] = { theirs[0].data(), theirs[1].data() };
        juce::dsp::AudioBlock<float> theirBlock (theirPointers, 2, size_t (n));
        auto theirUp = reference->processSamplesUp (theirBlock);

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < 2 * n; ++i)
                worstUp = std::max (
                    worstUp,
                    double (std::abs (oversampler.getUpsampled (c)[i] - theirUp.getChannelPointer (size_t (c))[i])));
            shape (oversampler.getUpsampled (c), 2 * n);
            shape (theirUp.getChannelPointer (size_t (c)), 2 * n);
        }

        oversampler.processDown (oursPointers, n);
        reference->processSamplesDown (theirBlock);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const double difference = std::abs (ours[c][size_t (i)] - theirs[c][size_t (i)]);
                if (difference > worstDown)
                {
                    worstDown = difference;
                    worstDownAt = start + i;
                }
            }

        if (block == param.resetAfterBlock)
        {
            oversampler.reset();
            reference->reset();
        }
        start += n;
    }
    std::printf ("%s (%s): worst difference from JUCE's stage %.3g up, %.3g down\n",
                 param.name,
                 wide ? "wide" : "baseline",
                 worstUp,
                 worstDown);
    EXPECT_LE (worstUp, kTolerance);
    EXPECT_LE (worstDown, kTolerance) << "at sample " << worstDownAt;
}

INSTANTIATE_TEST_SUITE_P (
    BlockPatterns,
    HalfBandOversamplerMatchesJuce,
    ::testing::Combine (::testing::Values (BlockCase { "FullBlocks", { 32 }, -1 },
                                           BlockCase { "OddAndEvenSizes", { 1, 7, 32, 13, 2, 31, 5 }, -1 },
                                           BlockCase { "ResetMidway", { 32, 17 }, 40 }),
                        ::testing::Bool()),
    [] (const auto& testInfo)
    { return std::string (std::get<0> (testInfo.param).name) + (std::get<1> (testInfo.param) ? "Wide" : "Baseline"); });
} // namespace
} // namespace larchmere
