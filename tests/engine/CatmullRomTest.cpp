// The Catmull-Rom fractional read of a circular buffer.

#include "engine/shared/CatmullRom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace larchmere
{
namespace
{
std::vector<float> noise (int length)
{
    std::vector<float> buffer ((size_t)length);
    unsigned state = 12345u;
    for (auto& x : buffer)
    {
        state = state * 1664525u + 1013904223u;
        x = static_cast<float> (state >> 8) / static_cast<float> (1u << 24) - 0.5f;
    }
    return buffer;
}

TEST (CatmullRomTest, IntegerDelaysReadStoredSamplesExactly)
{
    constexpr int length = 64;
    const auto buffer = noise (length);
    for (int index = 0; index < length; ++index)
        for (int delay = 0; delay < length; ++delay)
        {
            const int expected = ((index - delay) % length + length) % length;
            ASSERT_EQ (catmullRomRead (buffer.data(), length, index, delay), buffer[(size_t)expected])
                << "index " << index << " delay " << delay;
        }
}

TEST (CatmullRomTest, LinearRampIsReproducedAtFractionalDelays)
{
    // A ramp away from the wrap point: the cubic through four collinear
    // points is that line. 1e-4 allows float rounding of values up to 100.
    constexpr int length = 256;
    std::vector<float> buffer ((size_t)length);
    for (int i = 0; i < length; ++i)
        buffer[(size_t)i] = 0.5f * static_cast<float> (i) - 20.0f;

    for (double delay : { 3.25, 10.5, 17.0001, 99.875, 150.999 })
    {
        const int index = 200;
        const double expected = 0.5 * (index - delay) - 20.0;
        EXPECT_NEAR (catmullRomRead (buffer.data(), length, index, delay), expected, 1e-4) << "delay " << delay;
    }
}

TEST (CatmullRomTest, ReadsAcrossTheWrapPointAsIfTheBufferWereUnrolled)
{
    // The same signal stored at two rotations must read identically: the taps
    // either side of the wrap come from the other end of the buffer.
    constexpr int length = 32;
    const auto buffer = noise (length);
    for (int rotation : { 1, 2, 5, 31 })
    {
        std::vector<float> rotated ((size_t)length);
        for (int i = 0; i < length; ++i)
            rotated[(size_t)((i + rotation) % length)] = buffer[(size_t)i];

        for (int index = 0; index < length; ++index)
            for (double delay : { 0.25, 1.5, 2.75, 30.5, 31.9 })
                ASSERT_EQ (catmullRomRead (buffer.data(), length, index, delay),
                           catmullRomRead (rotated.data(), length, (index + rotation) % length, delay))
                    << "rotation " << rotation << " index " << index << " delay " << delay;
    }
}

// A read clear of the ends of the storage takes its four taps in a row
// instead of wrapping each: it must give what the wrapped taps give, bit
// for bit, at every place and fraction, right up to the ends.
TEST (CatmullRomTest, AReadClearOfTheEndsIsTheReadThroughWrappedTaps)
{
    constexpr int length = 16;
    const auto buffer = noise (length);
    for (int index = 0; index < length; ++index)
        for (double delay = 0.0; delay < length; delay += 0.0625)
            ASSERT_EQ (catmullRomRead (buffer.data(), length, index, delay),
                       catmullRomAt (buffer.data(), catmullRomTaps (length, index, delay)))
                << "index " << index << " delay " << delay;
}

TEST (CatmullRomTest, HalfwayBetweenSamplesFollowsTheCubic)
{
    // At t = 0.5 the Catmull-Rom cubic is (-y0 + 9 y1 + 9 y2 - y3) / 16.
    const std::vector<float> buffer { 1.0f, -2.0f, 4.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f };
    const float expected = (-1.0f + 9.0f * -2.0f + 9.0f * 4.0f - 0.5f) / 16.0f;
    EXPECT_FLOAT_EQ (catmullRomRead (buffer.data(), 8, 4, 2.5), expected);
}
} // namespace
} // namespace larchmere
