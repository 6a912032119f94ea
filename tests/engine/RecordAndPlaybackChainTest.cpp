// The record and playback chains are written once over the sample type; the
// tape machine runs them only in the two-lane form, in runs whose saturations
// take two samples in four lanes. Run at double, one channel at a time, each
// lane must come out bit for bit the same, in both forms, or the left and
// right channels of one signal would drift apart and the single channel form
// could not stand in for the lanes when reading the code. Where the build
// fuses multiply-adds (64-bit ARM) the forms round apart now and then, and
// the test allows that rounding there (helpers/FusedRounding.h).

#include "engine/shared/EngineConstants.h"
#include "engine/shared/EngineSpec.h"
#include "engine/tape/PlaybackChain.h"
#include "engine/tape/RecordChain.h"
#include "engine/tape/TapeParameters.h"
#include "helpers/FusedRounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace larchmere
{
namespace
{
constexpr double kRate = 96000.0;
constexpr int kLength = 20000;

// Loud enough for both saturations to bend, different on each side.
double testSample (int channel, int i)
{
    const double t = i / kRate;
    const auto noise = double ((unsigned (i) * 2654435761u + unsigned (channel) * 97u) >> 16) / 65536.0 - 0.5;
    return (0.8 + 0.7 * std::sin (6.0 * t)) * std::sin (2.0 * kPi * (70.0 + 40.0 * channel) * t) + 0.3 * noise;
}

// Where multiply-adds are fused the forms may round a product apart, and the
// chains' filters and saturations carry that on: at most 2.0e-12 over these
// cases (signals of about unit size), allowed with a margin of five.
constexpr double kScale = 1.0;
constexpr double kFusedRounding = 1.0e-11;

// Bit for bit, or within that where the build fuses.
::testing::AssertionResult sameBits (double a, double b)
{
    return test::sameUpToFusedRounding (a, b, kScale, kFusedRounding);
}

struct ChainCase
{
    const char* name;
    float tapeType;
    float drive;
    double gapLossOverride;
    float inputGain;
};

class ChainLanes : public ::testing::TestWithParam<ChainCase>
{
};

TEST_P (ChainLanes, EachLaneMatchesTheDoubleChainBitForBit)
{
    const auto& param = GetParam();
    TapeParameters parameters;
    parameters.prepare ({ kRate });
    parameters.set (param.tapeType, param.drive, 0.0f, 1.0f, true);
    const auto& values = parameters.getCurrent();

    RecordChain record;
    const EngineSpec spec { kRate, 64, 2 };
    record.prepare (spec);
    record.setParameters (param.inputGain, values.tau);
    PlaybackChain playback;
    playback.prepare (spec);
    playback.setParameters (values, param.gapLossOverride);

    using Lanes = fastmath::Double2;
    RecordChain::State<Lanes> recordLanes;
    PlaybackChain::State<Lanes> playbackLanes;
    RecordChain::State<double> recordSingle[2];
    PlaybackChain::State<double> playbackSingle[2];

    // The tape machine's form: runs of samples, odd lengths included, through
    // processRun.
    RecordChain::State<Lanes> recordRun;
    PlaybackChain::State<Lanes> playbackRun;
    const int runLengths[] = { RecordChain::kMaxRun, 1, 17, 2, 33 };

    for (int start = 0, run = 0; start < kLength; ++run)
    {
        const int count = std::min (runLengths[run % 5], kLength - start);
        alignas (16) double runSamples[RecordChain::kMaxRun][2];
        alignas (16) double expectedRecorded[RecordChain::kMaxRun][2];
        alignas (16) double expectedPlayed[RecordChain::kMaxRun][2];
        for (int j = 0; j < count; ++j)
        {
            const int i = start + j;
            const double x[2] = { testSample (0, i), testSample (1, i) };
            const Lanes recorded = record.process (recordLanes, Lanes { x[0], x[1] });
            // The playback chain gets the record chain's output, as after the
            // hysteresis, scaled into its range.
            const Lanes played = playback.process (playbackLanes, recorded * 0.25);
            for (int c = 0; c < 2; ++c)
            {
                const double recordedSingle = record.process (recordSingle[c], x[c]);
                const double playedSingle = playback.process (playbackSingle[c], recordedSingle * 0.25);
                ASSERT_TRUE (sameBits (recorded.get (size_t (c)), recordedSingle))
                    << "record, channel " << c << " at " << i;
                ASSERT_TRUE (sameBits (played.get (size_t (c)), playedSingle))
                    << "playback, channel " << c << " at " << i;
                runSamples[j][c] = x[c];
                expectedRecorded[j][c] = recorded.get (size_t (c));
                expectedPlayed[j][c] = played.get (size_t (c));
            }
        }

        record.processRun (recordRun, runSamples, count);
        for (int j = 0; j < count; ++j)
            for (int c = 0; c < 2; ++c)
            {
                ASSERT_TRUE (sameBits (runSamples[j][c], expectedRecorded[j][c]))
                    << "record run, channel " << c << " at " << start + j;
                runSamples[j][c] *= 0.25;
            }
        alignas (16) double played[PlaybackChain::kMaxRun][2];
        playback.processRun (playbackRun, runSamples, played, count);
        for (int j = 0; j < count; ++j)
            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE (sameBits (played[j][c], expectedPlayed[j][c]))
                    << "playback run, channel " << c << " at " << start + j;
        start += count;
    }
}

INSTANTIATE_TEST_SUITE_P (TapeTypesAndGains,
                          ChainLanes,
                          ::testing::Values (ChainCase { "Type0", 0.0f, 0.3f, 0.0, 0.5f },
                                             ChainCase { "Type1AsTheEngineRunsIt", 1.0f, 0.5f, 7000.0, 1.2f },
                                             ChainCase { "Type2BetweenRows", 2.4f, 0.9f, 0.0, 3.0f },
                                             ChainCase { "Type3Shelf", 3.0f, 0.0f, 0.0, 0.2f }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
} // namespace larchmere
