// The tape model's inline exp, tanh, sin, cos and Langevin function against
// long-double references over the ranges the model feeds them.

#include "engine/shared/FastMath.h"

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

// L(q) = coth q - 1/q and L'(q) = 1/q^2 - coth^2 q + 1, in long double from
// the defining formulas; at q = 1e-4 their cancellation still leaves 1e-11
// of precision, which bounds what the comparison can resolve there.
struct LangevinReference
{
    long double value;
    long double slope;
};

LangevinReference langevinReference (double q)
{
    const long double x = q;
    const long double coth = 1.0L / std::tanh (x);
    return { coth - 1.0L / x, 1.0L / (x * x) - coth * coth + 1.0L };
}

TEST (FastMathTest, LangevinMatchesItsDefinitionWhereThePlainFormulaCancels)
{
    // The field reaches +-12 plus alpha Ms (0.025); the sweep is logarithmic
    // so the small arguments, where cancellation bites, are well covered.
    double worstValue = 0.0;
    double worstSlope = 0.0;
    double worstRatioValue = 0.0;
    double worstRatioSlope = 0.0;
    for (double magnitude = 1.0e-4; magnitude < 13.0; magnitude *= 1.001)
    {
        for (double q : { magnitude, -magnitude })
        {
            const auto fast = fastmath::langevin (q);
            const auto exact = langevinReference (q);
            worstValue =
                std::max (worstValue, static_cast<double> (std::abs ((fast.value - exact.value) / exact.value)));
            worstSlope = std::max (worstSlope, static_cast<double> (std::abs (fast.slope - exact.slope)));

            // The ratio form the hysteresis divides out itself.
            const auto ratio = fastmath::langevinRatio (fastmath::Double2 { q, -q });
            for (size_t lane = 0; lane < 2; ++lane)
            {
                const auto laneExact = langevinReference (lane == 0 ? q : -q);
                const double denominator = ratio.denominator.get (lane);
                const double value = ratio.numerator.get (lane) / denominator;
                const double slope = ratio.slopeNumerator.get (lane) / (denominator * denominator);
                worstRatioValue =
                    std::max (worstRatioValue,
                              static_cast<double> (std::abs ((value - laneExact.value) / laneExact.value)));
                worstRatioSlope = std::max (worstRatioSlope, static_cast<double> (std::abs (slope - laneExact.slope)));
            }
        }
    }
    EXPECT_LT (worstValue, 1e-10);
    EXPECT_LT (worstSlope, 1e-10);
    EXPECT_LT (worstRatioValue, 1e-10);
    EXPECT_LT (worstRatioSlope, 1e-10);
    std::printf ("Langevin, worst relative error of the value %.2g (ratio form %.2g), absolute of the slope %.2g "
                 "(ratio form %.2g)\n",
                 worstValue,
                 worstRatioValue,
                 worstSlope,
                 worstRatioSlope);

    // Below 1e-4 the model takes the limits q/3 and 1/3.
    const auto tiny = fastmath::langevin (5.0e-5);
    EXPECT_DOUBLE_EQ (tiny.value, 5.0e-5 / 3.0);
    EXPECT_DOUBLE_EQ (tiny.slope, 1.0 / 3.0);
}
// Far from zero coth(q) is 1 to double precision, so L(q) = sign(q) (1 - 1/|q|)
// and L'(q) = 1/q^2. The exponential form overflows there (its slope from
// |q| = 177 on), which no field the model makes can reach today; both forms
// must still give finite, exact values for any caller.
TEST (FastMathTest, LangevinStaysFiniteAndExactForLargeArguments)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double magnitude : { 30.0, 176.0, 177.0, 178.0, 350.0, 17800.0, 1.0e6, 1.0e300, inf })
    {
        for (double q : { magnitude, -magnitude })
        {
            const long double inverse = 1.0L / std::abs (static_cast<long double> (q));
            const auto expectedValue = static_cast<double> (q < 0.0 ? inverse - 1.0L : 1.0L - inverse);
            const auto expectedSlope = static_cast<double> (inverse * inverse);

            const auto scalar = fastmath::langevin (q);
            const auto pair = fastmath::langevin (fastmath::Double2 { q, 0.5 });
            for (const auto& [value, slope] :
                 { std::pair { scalar.value, scalar.slope }, std::pair { pair.value.get (0), pair.slope.get (0) } })
            {
                EXPECT_TRUE (std::isfinite (value) && std::isfinite (slope)) << q;
                EXPECT_NEAR (value, expectedValue, 1e-15) << q;
                EXPECT_NEAR (slope, expectedSlope, 1e-15 * expectedSlope) << q;
            }
        }
    }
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
            const auto langevinPair = fastmath::langevin (pair);
            const auto langevinScalar = fastmath::langevin (x);
            EXPECT_TRUE (same (fastmath::tanh (pair).get (size_t (lane)), fastmath::tanh (x))) << "tanh " << x;
            EXPECT_TRUE (same (fastmath::expOfTwice (pair).get (size_t (lane)), fastmath::exp (2.0 * x)))
                << "exp " << x;
            EXPECT_TRUE (same (langevinPair.value.get (size_t (lane)), langevinScalar.value)) << "langevin " << x;
            EXPECT_TRUE (same (langevinPair.slope.get (size_t (lane)), langevinScalar.slope)) << "langevin slope " << x;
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
