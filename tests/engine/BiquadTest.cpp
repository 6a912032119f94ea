// The biquad designs against the analytic responses of their analogue
// prototypes, measured by running sines through the filter.

#include "engine/shared/Biquad.h"
#include "engine/shared/EngineConstants.h"
#include "helpers/FusedRounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

namespace larchmere
{
namespace
{

enum class Design
{
    lowPass,
    highPass,
    peaking
};

struct DesignCase
{
    const char* name;
    Design design;
    double frequency;
    double q;
    double gainDb;
    double sampleRate;
};

BiquadCoefficients designFor (const DesignCase& c)
{
    switch (c.design)
    {
    case Design::lowPass:
        return BiquadCoefficients::makeLowPass (c.frequency, c.q, c.sampleRate);
    case Design::highPass:
        return BiquadCoefficients::makeHighPass (c.frequency, c.q, c.sampleRate);
    case Design::peaking:
        break;
    }
    return BiquadCoefficients::makePeaking (c.frequency, c.q, c.gainDb, c.sampleRate);
}

// The cookbook designs are bilinear transforms prewarped at their centre, so
// the digital response at f is the analogue prototype's at
// tan(pi f / fs) / tan(pi f0 / fs).
double analyticGainDb (const DesignCase& c, double probe)
{
    const double omega = std::tan (kPi * probe / c.sampleRate) / std::tan (kPi * c.frequency / c.sampleRate);
    const std::complex<double> s (0.0, omega);
    const auto poles = s * s + s / c.q + 1.0;
    std::complex<double> h;
    switch (c.design)
    {
    case Design::lowPass:
        h = 1.0 / poles;
        break;
    case Design::highPass:
        h = s * s / poles;
        break;
    case Design::peaking:
    {
        const double a = std::pow (10.0, c.gainDb / 40.0);
        h = (s * s + s * (a / c.q) + 1.0) / (s * s + s / (a * c.q) + 1.0);
        break;
    }
    }
    return 20.0 * std::log10 (std::abs (h));
}

// Steady-state gain at an integer frequency: two seconds of sine through one
// channel, then a least-squares fit over the last second (whole periods).
double measuredGainDb (Biquad& filter, double probe, double sampleRate)
{
    filter.reset();
    const int length = static_cast<int> (sampleRate);
    double sinSum = 0.0;
    double cosSum = 0.0;
    for (int i = 0; i < 2 * length; ++i)
    {
        const double phase = 2.0 * kPi * probe * i / sampleRate;
        const double y = filter.processSample (1, std::sin (phase));
        if (i >= length)
        {
            sinSum += y * std::sin (phase);
            cosSum += y * std::cos (phase);
        }
    }
    return 20.0 * std::log10 (2.0 / length * std::hypot (sinSum, cosSum));
}

class BiquadDesignTest : public ::testing::TestWithParam<DesignCase>
{
};

TEST_P (BiquadDesignTest, MagnitudeMatchesAnalyticResponse)
{
    const auto& c = GetParam();
    Biquad filter;
    filter.setCoefficients (designFor (c));

    for (double probe : { 20.0, 90.0, 440.0, 1000.0, 5000.0, 15000.0 })
    {
        // 0.001 dB: the fit over whole periods is exact up to the decayed
        // start-up transient, which is far below this after one second.
        EXPECT_NEAR (measuredGainDb (filter, probe, c.sampleRate), analyticGainDb (c, probe), 0.001)
            << c.name << " at " << probe << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (
    Designs,
    BiquadDesignTest,
    ::testing::Values (DesignCase { "lowPass1k", Design::lowPass, 1000.0, 0.7071068, 0.0, 48000.0 },
                       DesignCase { "lowPassResonant", Design::lowPass, 5000.0, 4.0, 0.0, 44100.0 },
                       DesignCase { "highPass200", Design::highPass, 200.0, 0.7071068, 0.0, 48000.0 },
                       DesignCase { "highPassAt2xRate", Design::highPass, 7.0, 0.707, 0.0, 96000.0 },
                       DesignCase { "peakingCut", Design::peaking, 90.0, 1.4, -1.0, 96000.0 },
                       DesignCase { "peakingBoost", Design::peaking, 1000.0, 0.8, 12.0, 48000.0 }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (BiquadTest, PeakingGainAtItsCentreIsTheRequestedGain)
{
    for (double gainDb : { -12.0, -1.0, 3.0, 9.5 })
    {
        Biquad filter;
        filter.setCoefficients (BiquadCoefficients::makePeaking (1000.0, 1.2, gainDb, 48000.0));
        EXPECT_NEAR (measuredGainDb (filter, 1000.0, 48000.0), gainDb, 0.001) << gainDb << " dB";
    }
}

TEST (BiquadTest, ChannelsShareCoefficientsButKeepTheirOwnState)
{
    Biquad filter;
    filter.setLowPass (1000.0, 0.7071068, 48000.0);
    Biquad reference = filter;

    // Feeding channel 0 must not disturb channel 1.
    for (int i = 0; i < 100; ++i)
        filter.processSample (0, i % 7 == 0 ? 1.0 : -0.3);
    for (int i = 0; i < 100; ++i)
    {
        const double x = std::sin (0.1 * i);
        EXPECT_EQ (filter.processSample (1, x), reference.processSample (1, x));
    }
}

TEST (BiquadTest, PairRunsEachChannelInItsLaneAsProcessSampleDoes)
{
    Biquad pair;
    pair.setHighPass (300.0, 0.7071068, 48000.0);
    Biquad single = pair;
    // Where multiply-adds are fused the two ways may round a product apart,
    // and the filter's state carries that on: at most 8.0e-15 here (inputs
    // of unit peak), allowed with a margin.
    constexpr double kScale = 1.0;
    constexpr double kFusedRounding = 1.0e-14;

    // The two ways may take turns on one filter: both keep the same states.
    for (int i = 0; i < 200; ++i)
    {
        const double left = std::sin (0.05 * i);
        const double right = i % 5 == 0 ? 1.0 : -0.2;
        double expected[2];
        expected[0] = single.processSample (0, left);
        expected[1] = single.processSample (1, right);
        double got[2];
        if (i % 3 == 0)
        {
            got[0] = pair.processSample (0, left);
            got[1] = pair.processSample (1, right);
        }
        else
        {
            alignas (16) double lanes[2];
            pair.processPair ({ left, right }).store_aligned (lanes);
            got[0] = lanes[0];
            got[1] = lanes[1];
        }
        for (int c = 0; c < 2; ++c)
        {
            ASSERT_TRUE (test::sameUpToFusedRounding (got[c], expected[c], kScale, kFusedRounding))
                << "channel " << c << ", sample " << i;
        }
    }
}
} // namespace
} // namespace larchmere
