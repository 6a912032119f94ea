// The arithmetic that turns the TIME knob or a note value into seconds.

#include "engine/shared/DelayTimeMapping.h"

#include <gtest/gtest.h>

#include <cmath>

using larchmere::DelayTimeMapping;

TEST (DelayTimeMapping, KnobPositionsFollowThePrintedScaleExponentially)
{
    // Positions are in knob-scale units, where whole numbers are printed marks; anything below 0
    // or above 9 must give the end mark's time.
    struct Case
    {
        float position;
        double seconds;
    };
    // Halfway between two marks the result is their geometric mean, not the average: 4.5 lies
    // between 0.2 s and 0.3 s and gives about 0.245 s, where a linear scale would give 0.25 s.
    for (const auto& c : { Case { -1.0f, 0.02 },
                           Case { 0.0f, 0.02 },
                           Case { 4.0f, 0.2 },
                           Case { 4.5f, std::sqrt (0.2 * 0.3) },
                           Case { 8.5f, std::sqrt (1.0 * 2.0) },
                           Case { 9.0f, 2.0 },
                           Case { 12.0f, 2.0 } })
        EXPECT_NEAR (DelayTimeMapping::freeSeconds (c.position), c.seconds, 1.0e-6) << c.position;
}

TEST (DelayTimeMapping, NoteValuesAtTheHostTempo)
{
    struct Case
    {
        float note;
        double bpm;
        double seconds;
    };
    // Seconds are the note's length in quarter notes times 60 / bpm, so 1/8D at 100 bpm is 0.75 x
    // 0.6 = 0.45 s. The 999 bpm row expects about 15 ms: this function caps at 2 s but applies no
    // 20 ms floor.
    for (const auto& c : { Case { 5.0f, 120.0, 0.5 }, // 1/4
                           Case { 8.0f, 60.0, 2.0 },  // 1/1 = 4 s, capped
                           Case { 0.0f, 999.0, 0.25 * 60.0 / 999.0 },
                           Case { 5.0f, 10.0, 2.0 },        // 20 bpm at least: 3 s, capped
                           Case { 1.0f, 120.0, 1.0 / 6.0 }, // 1/8T
                           Case { 4.0f, 100.0, 0.45 },      // 1/8D
                           Case { 2.5f, 120.0, 0.25 },      // halves round to even: 1/8
                           Case { 3.5f, 120.0, 0.375 },     // rounds to 4: 1/8D
                           Case { 20.0f, 120.0, 2.0 } })    // beyond the table: 1/1 at 120 = 2 s
        EXPECT_NEAR (DelayTimeMapping::syncedSeconds (c.note, c.bpm), c.seconds, 1.0e-9) << c.note << " @ " << c.bpm;
}

TEST (DelayTimeMapping, EngineDelayStaysWithinTwentyMillisecondsAndTwoSeconds)
{
    // The floor acts here: 15 ms is raised to 20 ms, 0.02 x 48000 = 960 samples.
    EXPECT_DOUBLE_EQ (DelayTimeMapping::engineDelaySamples (0.015, 48000.0), 960.0);
    EXPECT_DOUBLE_EQ (DelayTimeMapping::engineDelaySamples (0.25, 48000.0), 12000.0);
    EXPECT_DOUBLE_EQ (DelayTimeMapping::engineDelaySamples (3.0, 44100.0), 88200.0);
}
