// The engine's inline exp, tanh, sin and cos against long-double references
// over the ranges the model feeds them, and their lane forms against the
// scalar ones.

#include "engine/shared/FastExp.h"
#include "engine/shared/FastSine.h"
#include "engine/shared/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace larchmere
{
namespace
{
// Evenly spaced points of [from, to], both ends included.
template <typename Check>
void sweep (double from, double to, int points, Check&& check)
{
    for (int i = 0; i <= points; ++i)
        check (from + (to - from) * i / points);
}

TEST (FastMathTest, ExpIsWithinAFewUlpsAcrossTheModelsRange)
{
    // Relative 1e-15 is about 5 ulps; the Langevin's exponent reaches 2 x 12.03.
    double worst = 0.0;
    sweep (-60.0,
           60.0,
           200000,
           [&] (double x)
           {
               const long double exact = std::exp (static_cast<long double> (x));
               worst = std::max (worst, static_cast<double> (std::abs ((fastmath::exp (x) - exact) / exact)));
           });
    EXPECT_LT (worst, 1e-15);
    EXPECT_EQ (fastmath::exp (0.0), 1.0);
    EXPECT_TRUE (std::isfinite (fastmath::exp (1.0e6)));
    EXPECT_EQ (fastmath::exp (-1.0e6) >= 0.0, true);
}

TEST (FastMathTest, TanhIsWithinAFewUlpsOfOneAndExactlyOddAtZero)
{
    // Absolute error: every caller adds or subtracts the result from values
    // of order one or scales it by a fixed gain.
    double worst = 0.0;
    sweep (-25.0,
           25.0,
           200000,
           [&] (double x)
           {
               const long double exact = std::tanh (static_cast<long double> (x));
               worst = std::max (worst, static_cast<double> (std::abs (fastmath::tanh (x) - exact)));
           });
    EXPECT_LT (worst, 1e-15);
    EXPECT_EQ (fastmath::tanh (0.0), 0.0);
    EXPECT_EQ (fastmath::tanh (1000.0), 1.0);
    EXPECT_EQ (fastmath::tanh (-1000.0), -1.0);
}

TEST (FastMathTest, SinAndCosMatchOverTheWowPhaseRange)
{
    double worst = 0.0;
    sweep (0.0,
           2.0 * kPi,
           100000,
           [&] (double x)
           {
               worst = std::max (worst, std::abs (fastmath::sin (x) - std::sin (x)));
               worst = std::max (worst, std::abs (fastmath::cos (x) - std::cos (x)));
           });
    EXPECT_LT (worst, 1e-13);
}

// The stereo paths run two channels through the pair and four-lane forms; a lane that
// rounded differently from the scalar form would make the left and right
// channels of the same signal drift apart. Every lane must match bit for bit,
// across the branch edges of each function and for values out of range.
TEST (FastMathTest, LaneFormsMatchTheScalarFormsBitForBitInEveryLane)
{
    std::vector<double> inputs { 0.0,       -0.0,  1.0e-5, 9.99999e-5, 1.0e-4,
                                 0.0999999, 0.1,   0.5,    12.03,      20.0,
                                 20.5,      349.0, 351.0,  1.0e6,      std::numeric_limits<double>::quiet_NaN() };
    for (double magnitude = 1.0e-6; magnitude < 30.0; magnitude *= 1.01)
        inputs.push_back (magnitude);
    const size_t positives = inputs.size();
    for (size_t i = 0; i < positives; ++i)
        inputs.push_back (-inputs[i]);

    // Bit patterns, so that NaN matches NaN and +0 differs from -0.
    auto same = [] (double a, double b)
    { return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof a) == 0; };
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        // Each value in both lanes, beside a different neighbour.
        const double x = inputs[i];
        const double other = inputs[(i * 7 + 3) % inputs.size()];
        for (int lane = 0; lane < 2; ++lane)
        {
            const auto pair = lane == 0 ? fastmath::Double2 { x, other } : fastmath::Double2 { other, x };
            EXPECT_TRUE (same (fastmath::tanh (pair).get (size_t (lane)), fastmath::tanh (x))) << "tanh " << x;
            EXPECT_TRUE (same (fastmath::expOfTwice (pair).get (size_t (lane)), fastmath::exp (2.0 * x)))
                << "exp " << x;
            EXPECT_TRUE (same (fastmath::expOfTwice (x), fastmath::exp (2.0 * x))) << "scalar exp of twice " << x;
        }
        // And in each of the four lanes.
        for (int lane = 0; lane < 4; ++lane)
        {
            fastmath::Double4 four = { other, -other, 0.5 * other, other };
            four[lane] = x;
            fastmath::Double4 result;
            fastmath::tanh (four, result);
            EXPECT_TRUE (same (result[lane], fastmath::tanh (x))) << "tanh in four lanes " << x;
            fastmath::expOfTwice (four, result);
            EXPECT_TRUE (same (result[lane], fastmath::exp (2.0 * x))) << "exp in four lanes " << x;
        }
    }
}
} // namespace
} // namespace larchmere
