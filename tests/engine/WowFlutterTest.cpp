// The wow and flutter offset, computed by rotating phasors, against the same
// sum written with a sine per component and sample: through drift wraps
// (where the drift's cosine restarts), a change of tape speed, and stretches
// where nobody reads the offset (the phasors must catch up afterwards); and
// process, which takes a run of samples at once, against reading sample by
// sample.

#include "engine/tape/WowFlutter.h"
#include "engine/shared/EngineConstants.h"
#include "engine/shared/EngineSpec.h"
#include "helpers/FusedRounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace larchmere
{
namespace
{
constexpr double kRate = 96000.0;

// The offset from its definition, with its own phases and drand48 sequence.
struct ReferenceWow
{
    double speed = 0.5;
    double phases[3] = {};
    double driftPhase = 0.0;
    double previous = 0.0, next = 0.0;
    unsigned long long state = 31390;

    double offset (double depth) const
    {
        const double frequencies[3] = { 0.55, 4.3, 9.7 };
        const double amplitudes[3] = { 0.45, 0.3, 0.15 };
        double seconds = 0.0;
        for (int i = 0; i < 3; ++i)
            seconds += std::sin (phases[i]) * depth * amplitudes[i] / (2.0 * kPi * speed * frequencies[i]);
        const double blend = 0.5 - 0.5 * std::cos (kPi * driftPhase);
        seconds += (previous + (next - previous) * blend) * (1.3 / speed) * (0.35 * depth) / kPi;
        return seconds * kRate;
    }

    void advance()
    {
        const double frequencies[3] = { 0.55, 4.3, 9.7 };
        for (int i = 0; i < 3; ++i)
        {
            phases[i] += 2.0 * kPi * frequencies[i] * speed / kRate;
            if (phases[i] >= 2.0 * kPi)
                phases[i] -= 2.0 * kPi;
        }
        driftPhase += speed / (1.3 * kRate);
        if (driftPhase >= 1.0)
        {
            driftPhase -= 1.0;
            previous = next;
            state = (state * 25214903917ULL + 11) & ((1ULL << 48) - 1);
            next = double (state >> 16) * (1.0 / 4294967296.0) * 2.0 - 1.0;
        }
    }
};

TEST (WowFlutterTest, PhasorOffsetsMatchTheSinesThroughWrapsSpeedChangesAndPauses)
{
    WowFlutter wow;
    wow.prepare ({ kRate });
    wow.setSpeed (0.5);
    ReferenceWow reference;

    // 12 s: several drift wraps (every 2.6 s at half speed), a speed change at
    // 5 s and, from 8 s on, the offset read only in alternate half seconds.
    const double depth = 0.021;
    double worst = 0.0;
    for (int i = 0; i < int (12.0 * kRate); ++i)
    {
        if (i == int (5.0 * kRate))
        {
            wow.setSpeed (0.8);
            reference.speed = 0.8;
        }
        const bool reading = i < int (8.0 * kRate) || (i / int (0.5 * kRate)) % 2 == 0;
        if (reading)
            worst = std::max (worst, std::abs (wow.offsetSamples (depth) - reference.offset (depth)));
        wow.advance();
        reference.advance();
    }
    // The offset swings by hundreds of samples; the rotations' rounding,
    // never left to build up for more than a few hundred samples, stays far
    // below a thousandth of a sample.
    std::printf ("Wow offset, worst difference from the sines: %.3g samples\n", worst);
    EXPECT_LT (worst, 1.0e-9);
}
// process takes a run of depths at once; it must give what asking and
// advancing sample by sample gives, whatever the run lengths and wherever the
// depth drops to 0 (the phasors then stop and are set again at the next
// read). Each pattern runs 6 s at half speed, past two drift wraps and many
// resyncs of the phasors.
// The offsets swing by up to a few hundred samples at this depth.
constexpr double kOffsetScale = 500.0;
constexpr double kFusedRounding = 1.0e-13;

struct DepthPattern
{
    const char* name;
    int pauseEvery; // samples; 0 for never
    int pauseLength;
    // Of each process call: one that does not divide the 256 samples between
    // resyncs puts some of them inside a run.
    int runLength;
};

class WowFlutterRuns : public ::testing::TestWithParam<DepthPattern>
{
};

TEST_P (WowFlutterRuns, ProcessGivesTheOffsetsOfSampleBySample)
{
    const auto& pattern = GetParam();
    WowFlutter byRun, bySample;
    for (auto* wow : { &byRun, &bySample })
    {
        wow->prepare ({ kRate });
        wow->setSpeed (0.5);
    }

    const int length = int (6.0 * kRate);
    std::vector<double> depths (size_t (length), 0.021);
    if (pattern.pauseEvery > 0)
        for (int i = 0; i < length; ++i)
            if (i % pattern.pauseEvery < pattern.pauseLength)
                depths[size_t (i)] = (i / pattern.pauseEvery) % 2 == 0 ? 0.0 : -0.01;

    std::vector<double> offsets (static_cast<size_t> (length));
    for (int start = 0; start < length; start += pattern.runLength)
        byRun.process (depths.data() + start, std::min (pattern.runLength, length - start), offsets.data() + start);

    for (int i = 0; i < length; ++i)
    {
        const double depth = depths[size_t (i)];
        const double expected = depth > 0.0 ? bySample.offsetSamples (depth) : 0.0;
        bySample.advance();
        // The same code in both: bit for bit, or where the build fuses
        // multiply-adds within a few roundings of the offset's size.
        ASSERT_TRUE (test::sameUpToFusedRounding (offsets[size_t (i)], expected, kOffsetScale, kFusedRounding))
            << "at sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (PausesAndRuns,
                          WowFlutterRuns,
                          ::testing::Values (DepthPattern { "AlwaysRead", 0, 0, 60 },
                                             DepthPattern { "OneSampleRuns", 0, 0, 1 },
                                             DepthPattern { "ShortPausesInOddRuns", 700, 3, 37 },
                                             DepthPattern { "PausesLongerThanARun", 20000, 5000, 64 },
                                             DepthPattern { "ReadEveryOtherSample", 2, 1, 64 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
} // namespace larchmere
