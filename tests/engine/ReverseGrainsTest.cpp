// The reverse grains: their windows cross-fade, so a steady recording plays
// back at its own level through every point of the grain cycle, at any
// delay; and each grain's read point sweeps backwards through the recording.

#include "engine/echo/ReverseGrains.h"
#include "engine/shared/EngineSpec.h"

#include <gtest/gtest.h>

#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kRate = 48000.0;

ReverseGrains preparedGrains()
{
    ReverseGrains grains;
    grains.prepare (EngineSpec { kRate, 512, 2, false });
    return grains;
}

// Records `count` samples of value(k) into both channels.
template <typename Value>
void record (ReverseGrains& grains, int count, Value value)
{
    for (int k = 0; k < count; ++k)
        for (int channel = 0; channel < 2; ++channel)
            grains.record (channel, value (k));
}

class ReverseGrainsAtDelay : public testing::TestWithParam<double>
{
};

TEST_P (ReverseGrainsAtDelay, SteadyRecordingKeepsItsLevelThroughTheWholeCycle)
{
    const auto delay = GetParam();
    auto grains = preparedGrains();
    record (grains, int (3.0 * delay) + 64, [] (int) { return 0.5f; });

    // One and a half cycles, so the phase wraps and each grain takes the
    // other's place.
    for (int i = 0; i < int (1.5 * delay); ++i)
    {
        for (int channel = 0; channel < 2; ++channel)
            ASSERT_NEAR (grains.addGrains (channel, 0, delay, 0.25f), 0.75f, 1.0e-6f)
                << "sample " << i << ", channel " << channel;
        grains.advancePhase (delay);
    }
}

INSTANTIATE_TEST_SUITE_P (Delays, ReverseGrainsAtDelay, testing::Values (37.0, 480.5, 24000.0));

TEST (ReverseGrainsTest, PlaysTheRecordingBackwards)
{
    // Half way through the cycle the first grain's window is whole, and its
    // read point moves back two samples for every sample played: on a rising
    // ramp, with nothing more recorded, the output falls by two steps.
    constexpr double kDelay = 400.0;
    constexpr float kStep = 0.001f;
    auto grains = preparedGrains();
    record (grains, int (3.0 * kDelay), [&] (int k) { return float (k) * kStep; });

    for (int i = 0; i < int (kDelay / 2.0); ++i)
        grains.advancePhase (kDelay);
    const auto before = grains.addGrains (0, 0, kDelay, 0.0f);
    grains.advancePhase (kDelay);
    const auto after = grains.addGrains (0, 0, kDelay, 0.0f);
    EXPECT_NEAR (after - before, -2.0f * kStep, 0.05f * kStep);
}

TEST (ReverseGrainsTest, ResetForgetsTheRecordingAndRestartsTheCycle)
{
    constexpr double kDelay = 300.0;
    constexpr float kStep = 0.001f;
    auto grains = preparedGrains();
    record (grains, 2000, [] (int) { return 1.0f; });
    for (int i = 0; i < 100; ++i)
        grains.advancePhase (kDelay);

    grains.reset();
    EXPECT_EQ (grains.addGrains (0, 0, kDelay, 0.0f), 0.0f);
    EXPECT_EQ (grains.addGrains (1, 0, kDelay, 0.0f), 0.0f);

    // At the start of the cycle the second grain alone plays, one delay and
    // the read margin back.
    constexpr int kRecorded = 400;
    record (grains, kRecorded, [&] (int k) { return float (k) * kStep; });
    const auto age = int (kDelay) + 4;
    EXPECT_NEAR (grains.addGrains (0, 0, kDelay, 0.0f), float (kRecorded - age) * kStep, 1.0e-6f);
}
} // namespace
} // namespace larchmere
