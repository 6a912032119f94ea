// The glide rule every eased setting of the engine uses: its time constant on
// each scale, landing exactly on the target once close, and staying put
// afterwards (owners redesign filters only while a glide reports movement).

#include "engine/shared/Glide.h"

#include <gtest/gtest.h>

#include <cmath>

namespace larchmere
{
namespace
{
// The distance a glide still has to go, on its own scale.
double remaining (Glide::Scale scale, double current, double target)
{
    return scale == Glide::Scale::logarithmic ? std::abs (std::log (current / target)) : std::abs (current - target);
}

template <typename Value>
void expectTimeConstant (Glide::Scale scale, Value start, Value target, double tolerance)
{
    // 10 ms at 48 kHz: after one time constant 1/e of the way is left, after
    // three 1/e^3, whether the value is a float or a double.
    constexpr double kSeconds = 0.01;
    constexpr double kRate = 48000.0;
    const Glide glide { scale, 0.0 };
    const auto fraction = Glide::fractionPerStep (kSeconds, kRate);
    auto value = start;
    const auto distance = remaining (scale, double (start), double (target));
    for (int constants = 1; constants <= 3; ++constants)
    {
        for (int i = 0; i < int (kSeconds * kRate); ++i)
            ASSERT_TRUE (glide.step (value, target, fraction));
        EXPECT_NEAR (remaining (scale, double (value), double (target)) / distance, std::exp (-constants), tolerance)
            << start << " to " << target << " after " << constants << " time constants";
    }
}

TEST (GlideTest, MovesWithItsTimeConstantOnEitherScaleAndInEitherDirection)
{
    using S = Glide::Scale;
    expectTimeConstant<double> (S::linear, 0.0, 1.0, 1e-9);
    expectTimeConstant<double> (S::linear, 3.0, -1.0, 1e-9);
    expectTimeConstant<float> (S::linear, 1.0f, 0.2f, 1e-4);
    // On the log scale the ratio shrinks: 100 Hz toward 10 kHz, 8 kHz
    // toward 20 Hz, time constants in seconds.
    expectTimeConstant<double> (S::logarithmic, 100.0, 10000.0, 1e-9);
    expectTimeConstant<float> (S::logarithmic, 8000.0f, 20.0f, 1e-4);
    expectTimeConstant<double> (S::logarithmic, 0.00012, 0.000025, 1e-9);
}

TEST (GlideTest, LandsExactlyOnTheTargetOnceWithinTheSnapDistanceAndThenStays)
{
    struct Case
    {
        Glide::Scale scale;
        double snap;
        double start, target;
    };
    for (const auto& c : { Case { Glide::Scale::linear, 0.001, 0.0, 1.0 },
                           Case { Glide::Scale::linear, 1e-9, 0.5, -0.5 },
                           Case { Glide::Scale::logarithmic, 0.001, 20.0, 500.0 },
                           Case { Glide::Scale::logarithmic, 0.0001, 19000.0, 1500.0 } })
    {
        const Glide glide { c.scale, c.snap };
        auto value = c.start;
        int steps = 0;
        while (glide.step (value, c.target, 0.05))
        {
            ASSERT_LT (++steps, 10000) << "never landed";
            if (! juce::exactlyEqual (value, c.target))
            {
                ASSERT_GT (remaining (c.scale, value, c.target), c.snap) << "passed the snap distance without landing";
            }
        }
        EXPECT_EQ (value, c.target);
        EXPECT_FALSE (glide.step (value, c.target, 0.05));
        EXPECT_EQ (value, c.target);
    }
}
} // namespace
} // namespace larchmere
