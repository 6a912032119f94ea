// The wow and flutter offset, computed by rotating phasors, against the same
// sum written with a sine per component and sample: through drift wraps
// (where the drift's cosine restarts), a change of tape speed, and stretches
// where nobody reads the offset (the phasors must catch up afterwards).

#include "engine/tape/WowFlutter.h"
#include "engine/shared/EngineConstants.h"
#include "engine/shared/EngineSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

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
} // namespace
} // namespace larchmere
