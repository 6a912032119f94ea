// When the echo may stop: only after 2.5 s in which the delay was off and
// the tape silent; sound on the tape or the delay switched on starts the
// count again and ends the idle state.

#include "engine/echo/IdleDetector.h"

#include <gtest/gtest.h>

namespace larchmere
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 32;
constexpr int kBlocksIn2p5s = int (IdleDetector::kIdleAfterSeconds * kRate) / kBlock; // 3750

struct Step
{
    bool delayOff;
    float tapePeak;
    int blocks;
};

// Runs the steps; the block at which the detector first asks for a clear,
// or -1.
int firstClearAt (IdleDetector& detector, std::initializer_list<Step> steps)
{
    int block = 0;
    for (const auto& step : steps)
        for (int i = 0; i < step.blocks; ++i, ++block)
            if (detector.process (kBlock, step.delayOff, step.tapePeak))
                return block;
    return -1;
}

TEST (IdleDetectorTest, ClearsOnlyAfterTwoAndAHalfSecondsOfSilenceWithTheDelayOff)
{
    IdleDetector detector;
    detector.prepare ({ kRate, kBlock, 2, false });
    EXPECT_TRUE (detector.isIdle()) << "prepared means cleared";

    // The delay on: never idle, whatever the tape holds.
    EXPECT_EQ (firstClearAt (detector, { { false, 0.0f, 2 * kBlocksIn2p5s } }), -1);
    EXPECT_FALSE (detector.isIdle());

    // Off and silent: the clear comes with the block that passes 2.5 s.
    detector.reset();
    EXPECT_EQ (firstClearAt (detector, { { true, 0.0f, 2 * kBlocksIn2p5s } }), kBlocksIn2p5s);

    // A tape peak at the threshold, or the delay switched on for one block,
    // starts the count again.
    for (const auto interruption : { Step { true, IdleDetector::kSilenceThreshold, 1 }, Step { false, 0.0f, 1 } })
    {
        detector.reset();
        EXPECT_EQ (
            firstClearAt (detector,
                          { { true, 0.0f, kBlocksIn2p5s - 10 }, interruption, { true, 0.0f, 2 * kBlocksIn2p5s } }),
            kBlocksIn2p5s - 10 + 1 + kBlocksIn2p5s);
        EXPECT_FALSE (detector.isIdle()) << "sound or the delay on ends the idle state";
    }
}
} // namespace
} // namespace larchmere
