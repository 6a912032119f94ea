// The octave shifter: a steady tone comes out an octave up and clean, also
// after an hour of play; silence stays exact; a reset silences the output
// until the next frame, and from then on the shifter sounds exactly like a
// new one; the octave of a burst comes out where the engine, which feeds the
// shifter kLatencySamples ahead, expects it, whichever half of the hop the
// shifter's frames are worked on in.

#include "engine/echo/OctaveShifter.h"

#include "helpers/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace larchmere
{
namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kSpectrumOrder = 14; // 16384 samples, 2.9 Hz bins

std::vector<float> shift (OctaveShifter& shifter, const std::vector<float>& input)
{
    std::vector<float> output (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        output[i] = shifter.processSample (input[i]);
    return output;
}

struct ToneResult
{
    double levelDifferenceDb; // output rms against input rms
    double peakFrequency;     // of the largest spectral peak
    double worstOtherPeakDb;  // largest other peak against it
};

// Measures the last 16384 samples of the output of a steady 220 Hz input.
ToneResult measureTone (const std::vector<float>& input, const std::vector<float>& output)
{
    const int size = 1 << kSpectrumOrder;
    const float* tail = output.data() + output.size() - size;
    const auto spectrum = test::magnitudeSpectrum (tail, kSpectrumOrder);
    const auto peaks = test::spectralPeaks (spectrum);

    const double binHz = kSampleRate / size;
    const auto main = peaks.front();
    // Blackman-Harris main lobe: 4 bins either side.
    double worst = 0.0;
    for (const auto& p : peaks)
        if (std::abs (p.bin - main.bin) > 4)
            worst = std::max (worst, p.magnitude);

    return { test::toDb (test::rms (tail, size) / test::rms (input.data() + input.size() - size, size)),
             main.bin * binHz,
             test::toDb (worst / main.magnitude) };
}

struct AgeCase
{
    const char* name;
    long long framesOfAge;
};

class OctaveShifterToneTest : public ::testing::TestWithParam<AgeCase>
{
};

// 220 Hz at -6 dBFS comes out as 440 Hz, within 1 dB of the input level and
// with every other spectral peak at least 30 dB down. Aged by an hour of
// frames (3600 s x 48000 / 512 = 337500), single-precision phases that grew
// without bound would have lost their fractions and smeared the tone.
TEST_P (OctaveShifterToneTest, SteadySineComesOutAnOctaveUpAndClean)
{
    OctaveShifter shifter;
    shifter.prepare (EngineSpec {});

    const auto warmUp = test::sine (220.0, kSampleRate, 16 * OctaveShifter::kAnalysisHop, 0.5);
    shift (shifter, warmUp);
    shifter.advancePhasesAsIfFrames (GetParam().framesOfAge);

    // Continue the same sine, long enough for every frame that overlaps the
    // measured stretch to have been made after the ageing.
    std::vector<float> input (48 * OctaveShifter::kAnalysisHop);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float> (0.5 * std::sin (2.0 * kPi * 220.0 * (double)(i + warmUp.size()) / kSampleRate));
    const auto output = shift (shifter, input);

    const auto result = measureTone (input, output);
    EXPECT_NEAR (result.peakFrequency, 440.0, kSampleRate / (1 << kSpectrumOrder));
    EXPECT_NEAR (result.levelDifferenceDb, 0.0, 1.0);
    EXPECT_LT (result.worstOtherPeakDb, -30.0);

    for (int k = 0; k < OctaveShifter::kNumBins; ++k)
        ASSERT_LE (std::abs (shifter.getSynthesisPhase (k)), kPi + 1e-6) << "bin " << k;
}

INSTANTIATE_TEST_SUITE_P (Ages,
                          OctaveShifterToneTest,
                          ::testing::Values (AgeCase { "fresh", 0 }, AgeCase { "afterAnHour", 337500 }),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (OctaveShifterTest, SilenceInGivesExactSilenceOut)
{
    OctaveShifter shifter;
    shifter.prepare (EngineSpec {});
    const auto output = shift (shifter, std::vector<float> (20 * OctaveShifter::kAnalysisHop, 0.0f));
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ (output[i], 0.0f) << "sample " << i;
}

TEST (OctaveShifterTest, AfterAResetTheFirstHopIsExactlySilent)
{
    OctaveShifter shifter;
    shifter.prepare (EngineSpec {});
    const auto tone = test::sine (220.0, kSampleRate, 20 * OctaveShifter::kAnalysisHop, 0.5);
    const auto before = shift (shifter, tone);
    ASSERT_GT (test::peakAbs (before.data(), (int)before.size()), 0.1);

    // Reset mid-hop, then keep feeding the tone.
    shift (shifter, std::vector<float> (tone.begin(), tone.begin() + 100));
    shifter.reset();
    const auto after = shift (shifter, tone);
    for (int i = 0; i < OctaveShifter::kAnalysisHop; ++i)
        ASSERT_EQ (after[(size_t)i], 0.0f) << "sample " << i;
}

// A reset forgets the input, phases and overlap lazily, at the next frame;
// nothing of what was played before may leak into any later output. The
// histories differ in what the lowest bins last held: a tone alone, and a
// tone over a negative offset, which leaves bin 0 a peak of phase pi.
TEST (OctaveShifterTest, AResetShifterSoundsExactlyLikeANewOne)
{
    for (const float offset : { 0.0f, -0.25f })
    {
        SCOPED_TRACE ("history offset " + std::to_string (offset));
        OctaveShifter used;
        used.prepare (EngineSpec {});
        auto history = test::sine (220.0, kSampleRate, 20 * OctaveShifter::kAnalysisHop + 100, 0.5);
        for (auto& x : history)
            x += offset;
        shift (used, history);
        used.reset();

        OctaveShifter fresh;
        fresh.prepare (EngineSpec {});

        auto chord = test::sine (330.0, kSampleRate, 24 * OctaveShifter::kAnalysisHop, 0.3);
        const auto fifth = test::sine (495.0, kSampleRate, (int)chord.size(), 0.2);
        for (size_t i = 0; i < chord.size(); ++i)
            chord[i] += fifth[i];

        const auto fromUsed = shift (used, chord);
        const auto fromFresh = shift (fresh, chord);
        for (size_t i = 0; i < chord.size(); ++i)
            ASSERT_EQ (fromUsed[i], fromFresh[i]) << "sample " << i;
    }
}

// The energy-weighted centre of a signal, in samples.
double energyCentre (const std::vector<float>& x)
{
    double weighted = 0.0, energy = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const auto e = double (x[i]) * double (x[i]);
        weighted += e * double (i);
        energy += e;
    }
    return energy > 0.0 ? weighted / energy : 0.0;
}

struct StartCase
{
    const char* name;
    int hopStart;
};

class OctaveShifterTiming : public ::testing::TestWithParam<StartCase>
{
};

// A 220 Hz burst under a Hann envelope of 8192 samples: its octave's centre
// of energy lies three hops short of kLatencySamples after the burst's, as it
// did when every frame ran at once and the engine counted 4608 samples (the
// spread frame delays the output by exactly kSpreadSamples, and the engine
// reads that much earlier from the tape). Measured within 0.3 samples of it
// wherever the burst falls on either frame grid; an output one spread late
// or early misses the tolerance by far.
TEST_P (OctaveShifterTiming, TheOctaveOfABurstArrivesWhereTheEngineExpectsIt)
{
    constexpr int kBurstStart = 8 * OctaveShifter::kAnalysisHop;
    constexpr int kBurstLength = 8192;
    constexpr double kCentreBeforeLatency = 3 * OctaveShifter::kAnalysisHop;
    constexpr double kToleranceSamples = 16.0;

    OctaveShifter shifter;
    shifter.prepare (EngineSpec {}, GetParam().hopStart);
    std::vector<float> input (64 * OctaveShifter::kAnalysisHop, 0.0f);
    for (int i = 0; i < kBurstLength; ++i)
    {
        const auto envelope = 0.5 - 0.5 * std::cos (2.0 * kPi * i / kBurstLength);
        input[size_t (kBurstStart + i)] = float (0.5 * envelope * std::sin (2.0 * kPi * 220.0 * i / kSampleRate));
    }
    const auto output = shift (shifter, input);

    const auto delay = energyCentre (output) - energyCentre (input);
    EXPECT_NEAR (delay, OctaveShifter::kLatencySamples - kCentreBeforeLatency, kToleranceSamples);
}

INSTANTIATE_TEST_SUITE_P (Starts,
                          OctaveShifterTiming,
                          ::testing::Values (StartCase { "onTheHop", 0 },
                                             StartCase { "staggered", OctaveShifter::kStaggeredStart }),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });
} // namespace
} // namespace larchmere
