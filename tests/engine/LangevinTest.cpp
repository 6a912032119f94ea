// The hysteresis' Langevin function, in the ratio form and the lane pairs it
// runs, against its definition in long double: both lanes alike, lanes on
// different forms side by side, and the large arguments only a magnetisation
// far outside the saturation reaches.

#include "engine/tape/Langevin.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace larchmere
{
namespace
{
using fastmath::Double2;

struct Curve
{
    double value;
    double slope;
};

// L(q) = coth q - 1/q and L'(q) = 1/q^2 - coth^2 q + 1 from the defining
// formulas; at q = 1e-4 their cancellation still leaves 1e-11 of precision,
// which bounds what the comparison can resolve there.
struct Reference
{
    long double value;
    long double slope;
};

Reference reference (double q)
{
    const long double x = q;
    const long double coth = 1.0L / std::tanh (x);
    return { coth - 1.0L / x, 1.0L / (x * x) - coth * coth + 1.0L };
}

// Both lanes through the form the hysteresis takes for a magnetisation of
// any size, with e^(2q) from the engine's exp.
std::array<Curve, 2> curvesOf (double left, double right)
{
    const Double2 q { left, right };
    const auto ratio = langevin::ratio (q, fastmath::expOfTwice (q));
    std::array<Curve, 2> curves {};
    for (size_t lane = 0; lane < 2; ++lane)
    {
        const double denominator = ratio.denominator.get (lane);
        curves[lane] = { ratio.numerator.get (lane) / denominator,
                         ratio.slopeNumerator.get (lane) / (denominator * denominator) };
    }
    return curves;
}

// A partner on another form than q's: the series below 0.1, the exponential
// form above.
double partnerOnAnotherForm (double q)
{
    return std::abs (q) < 0.1 ? 3.0 : 0.05;
}

TEST (LangevinTest, MatchesItsDefinitionInEveryLaneWhateverFormTheOtherLaneTakes)
{
    // The field reaches +-12 plus alpha 2 Ms; the sweep is logarithmic so the
    // small arguments, where cancellation bites, are well covered, and it
    // crosses the series' edge at 0.1.
    double worstValue = 0.0;
    double worstSlope = 0.0;
    for (double magnitude = 1.0e-4; magnitude < 13.0; magnitude *= 1.001)
    {
        for (const double q : { magnitude, -magnitude })
        {
            const auto exact = reference (q);
            for (const auto& curves : { curvesOf (q, -q), curvesOf (q, partnerOnAnotherForm (q)) })
            {
                worstValue = std::max (worstValue,
                                       static_cast<double> (std::abs ((curves[0].value - exact.value) / exact.value)));
                worstSlope = std::max (worstSlope, static_cast<double> (std::abs (curves[0].slope - exact.slope)));
            }
        }
    }
    EXPECT_LT (worstValue, 1e-10);
    EXPECT_LT (worstSlope, 1e-10);
    std::printf ("Langevin ratio form: worst relative error of the value %.2g, absolute of the slope %.2g\n",
                 worstValue,
                 worstSlope);

    // Below 1e-4 the model takes the limits q/3 and 1/3, beside a lane on the
    // exponential form.
    const auto tiny = curvesOf (5.0e-5, 3.0)[0];
    EXPECT_DOUBLE_EQ (tiny.value, 5.0e-5 / 3.0);
    EXPECT_DOUBLE_EQ (tiny.slope, 1.0 / 3.0);
}

// Far from zero coth(q) is 1 to double precision, so L(q) = sign(q) (1 - 1/|q|)
// and L'(q) = 1/q^2. The exponential form overflows there (its slope from
// |q| = 177 on); the hysteresis reaches it only from a magnetisation far
// outside the saturation, and must still get finite, exact values, whatever
// the other channel's lane holds.
TEST (LangevinTest, LargeArgumentsStayFiniteAndExact)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const double magnitude : { 30.0, 176.0, 177.0, 178.0, 350.0, 17800.0, 1.0e6, 1.0e300, inf })
    {
        for (const double q : { magnitude, -magnitude })
        {
            const long double inverse = 1.0L / std::abs (static_cast<long double> (q));
            const auto expectedValue = static_cast<double> (q < 0.0 ? inverse - 1.0L : 1.0L - inverse);
            const auto expectedSlope = static_cast<double> (inverse * inverse);
            for (const double other : { 0.05, 3.0, q })
            {
                const auto curve = curvesOf (q, other)[0];
                EXPECT_TRUE (std::isfinite (curve.value) && std::isfinite (curve.slope)) << q << " beside " << other;
                EXPECT_NEAR (curve.value, expectedValue, 1e-15) << q << " beside " << other;
                EXPECT_NEAR (curve.slope, expectedSlope, 1e-15 * expectedSlope) << q << " beside " << other;
            }
        }
    }
}

// The two channels share a register; a lane whose result depended on its
// neighbour would let one channel's level colour the other's. Every lane
// must come out bit for bit as with the same value in both lanes, across
// each form's edges.
TEST (LangevinTest, EachLaneIsComputedAsIfAlone)
{
    std::vector<double> inputs { 0.0, 1.0e-5, 9.99999e-5, 1.0e-4, 0.0999999, 0.1, 0.5, 12.05, 29.99, 30.0, 1.0e6 };
    const size_t positives = inputs.size();
    for (size_t i = 0; i < positives; ++i)
        inputs.push_back (-inputs[i]);

    auto bits = [] (double x)
    {
        std::uint64_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    };
    for (const double x : inputs)
    {
        const Double2 alone { x, x };
        const auto expected = langevin::ratio (alone, fastmath::expOfTwice (alone));
        for (const double other : inputs)
        {
            const Double2 pair { x, other };
            const auto ratio = langevin::ratio (pair, fastmath::expOfTwice (pair));
            EXPECT_EQ (bits (ratio.numerator.get (0)), bits (expected.numerator.get (0))) << x << " beside " << other;
            EXPECT_EQ (bits (ratio.denominator.get (0)), bits (expected.denominator.get (0)))
                << x << " beside " << other;
            EXPECT_EQ (bits (ratio.slopeNumerator.get (0)), bits (expected.slopeNumerator.get (0)))
                << x << " beside " << other;
        }
    }
}
} // namespace
} // namespace larchmere
