// The feedback's soft clipper: the tape's level passes unchanged up to the
// knee, then bends over smoothly (no corner to add harmonics at the joint)
// and never reaches full scale, however hard the loop drives it.

#include "engine/echo/SoftClipper.h"

#include <gtest/gtest.h>

namespace larchmere
{
namespace
{
TEST (SoftClipperTest, UnchangedToTheKneeThenASmoothShoulderBelowOne)
{
    for (const float v : { 0.0f, 0.1f, -0.3f, SoftClipper::kKnee, -SoftClipper::kKnee })
        EXPECT_EQ (SoftClipper::process (v), v) << v;

    // Slope 1 on both sides of the knee.
    constexpr float kStep = 1.0e-3f;
    const auto below =
        (SoftClipper::process (SoftClipper::kKnee) - SoftClipper::process (SoftClipper::kKnee - kStep)) / kStep;
    const auto above =
        (SoftClipper::process (SoftClipper::kKnee + kStep) - SoftClipper::process (SoftClipper::kKnee)) / kStep;
    EXPECT_NEAR (below, 1.0f, 1.0e-3f);
    EXPECT_NEAR (above, 1.0f, 5.0e-3f);

    float last = SoftClipper::process (SoftClipper::kKnee);
    for (float v = SoftClipper::kKnee + 0.01f; v < 100.0f; v *= 1.05f)
    {
        const auto y = SoftClipper::process (v);
        ASSERT_GE (y, last) << v;
        ASSERT_LE (y, 1.0f) << v;
        ASSERT_EQ (SoftClipper::process (-v), -y) << v;
        last = y;
    }
    EXPECT_GT (last, 0.999f); // it does approach full scale
}
} // namespace
} // namespace larchmere
