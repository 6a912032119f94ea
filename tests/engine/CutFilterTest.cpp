// The low and high cut on the echo output: bypass when off, glides, engage
// fades and the design limit near Nyquist.

#include "engine/echo/CutFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 32;

class CutFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        filter.prepare ({ kSampleRate });
        filter.set (20.0f, 20000.0f, true);
    }

    // Runs `blocks` sub-blocks of 32 samples.
    void advance (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
            filter.update (kBlock, false);
    }

    static double seconds (int blocks) { return blocks * kBlock / kSampleRate; }

    CutFilter filter;
};

TEST_F (CutFilterTest, BothCutsOffPassTheInputUnchanged)
{
    EXPECT_EQ (filter.getLowEngage(), 0.0f);
    EXPECT_EQ (filter.getHighEngage(), 0.0f);

    unsigned state = 99u;
    for (int i = 0; i < 4096; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const float x = static_cast<float> (state >> 8) / static_cast<float> (1u << 23) - 1.0f;
        const int channel = i & 1;
        ASSERT_EQ (filter.processSample (channel, x), x) << "sample " << i;
    }
}

TEST_F (CutFilterTest, SwitchingOnFadesInOver20msWhileTheFrequencyGlides)
{
    filter.set (500.0f, 20000.0f, false);

    // 20 ms = 30 blocks of 32 at 48 kHz: still short of 1 one block earlier.
    advance (29);
    EXPECT_LT (filter.getLowEngage(), 1.0f);
    advance (1);
    EXPECT_FLOAT_EQ (filter.getLowEngage(), 1.0f);

    // Exponential in log-frequency with a 30 ms time constant:
    // f(t) = 20 * 25^(1 - exp(-t / 30 ms)). 0.5 % covers float rounding.
    for (int blocks : { 15, 45, 90 })
    {
        filter.set (20.0f, 20000.0f, true);
        filter.set (500.0f, 20000.0f, false);
        advance (blocks);
        const double expected = 20.0 * std::pow (25.0, 1.0 - std::exp (-seconds (blocks) / 0.03));
        EXPECT_NEAR (filter.getLowFrequency(), expected, expected * 0.005) << blocks << " blocks";
    }
}

TEST_F (CutFilterTest, SwitchingOffFadesOnlyAfterTheFrequencyHasSnapped)
{
    filter.set (500.0f, 20000.0f, true);
    filter.set (20.0f, 20000.0f, false);

    int blocks = 0;
    while (filter.getLowFrequency() > 20.0f)
    {
        ASSERT_EQ (filter.getLowEngage(), 1.0f) << "faded while still gliding, block " << blocks;
        advance (1);
        ASSERT_LT (++blocks, 1000);
    }
    // It snaps once the log distance ln 25 has shrunk below 0.001:
    // 30 ms x ln (ln 25 / 0.001) = 242 ms, to within a block.
    EXPECT_NEAR (seconds (blocks), 0.03 * std::log (std::log (25.0) / 0.001), seconds (1));

    // Then a 20 ms fade: 30 blocks. The block that snapped may already have
    // taken the first step.
    advance (28);
    EXPECT_GT (filter.getLowEngage(), 0.0f);
    advance (2);
    EXPECT_EQ (filter.getLowEngage(), 0.0f);
}

TEST (CutFilterDesignTest, HighCutAboveTheDesignLimitIsDesignedAtTheLimit)
{
    struct Case
    {
        double sampleRate;
        float highHz;
        double designedHz;
    };
    // 0.45 x fs: 19845 Hz at 44.1 kHz, 14400 Hz at 32 kHz; below it, as set.
    for (const auto& c : { Case { 44100.0, 19790.0f, 19790.0 },
                           Case { 44100.0, 19845.0f, 19845.0 },
                           Case { 32000.0, 15000.0f, 14400.0 },
                           Case { 22050.0, 19000.0f, 9922.5 } })
    {
        CutFilter filter;
        filter.prepare ({ c.sampleRate });
        filter.set (20.0f, c.highHz, true);
        const auto expected = BiquadCoefficients::makeLowPass (c.designedHz, 0.7071068, c.sampleRate);
        const auto& actual = filter.getHighCutCoefficients();
        EXPECT_DOUBLE_EQ (actual.b0, expected.b0) << c.sampleRate << " Hz, high cut " << c.highHz;
        EXPECT_DOUBLE_EQ (actual.a1, expected.a1) << c.sampleRate << " Hz, high cut " << c.highHz;
        EXPECT_DOUBLE_EQ (actual.a2, expected.a2) << c.sampleRate << " Hz, high cut " << c.highHz;
    }
}

TEST_F (CutFilterTest, EngagedLowCutRemovesTheLowsAndTargetsAreClamped)
{
    filter.set (5.0f, 50000.0f, true); // clamped to 20 Hz and 20 kHz: both off
    EXPECT_EQ (filter.getLowFrequency(), 20.0f);
    EXPECT_EQ (filter.getHighFrequency(), 20000.0f);

    filter.set (2000.0f, 20000.0f, true); // clamped to the top of the low cut's range
    EXPECT_EQ (filter.getLowFrequency(), 1000.0f);
    // 100 Hz through a 1 kHz Butterworth high-pass: 12 dB per octave over
    // 3.3 octaves, about -40 dB. Measured after 0.5 s of settling.
    double peak = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        const float y = filter.processSample (0, static_cast<float> (std::sin (2.0 * M_PI * 100.0 * i / kSampleRate)));
        if (i > 24000)
            peak = std::max (peak, static_cast<double> (std::abs (y)));
    }
    EXPECT_NEAR (20.0 * std::log10 (peak), -40.0, 1.0);
}
} // namespace
} // namespace larchmere
