// The octave shifter: a steady tone comes out an octave up and clean, also
// after an hour of play; silence stays exact; a reset silences the output
// until the next frame, and from then on the shifter sounds exactly like a
// new one; the octave of a burst comes out where the engine, which feeds the
// shifter kLatencySamples ahead, expects it, whichever half of the hop the
// shifter's frames are worked on in; and frames it cannot read (a click in
// silence, DC, bins too small to square, values that are no numbers) leave
// it finite and playing on.

#include "engine/echo/OctaveShifter.h"

#include "helpers/SignalAnalysis.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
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

// Signals whose frames a phase vocoder may not read: no peak stands out, the
// spectrum is flat or empty, or bins sit so low that their squares fall
// below the smallest normal float (flushed to zero on the audio thread, as
// here). The last is what an echo's heavily filtered tail looks like.
struct StartCase
{
    const char* name;
    int hopStart;
};

struct HardSignal
{
    const char* name;
    std::vector<float> (*make)();
};

constexpr int kHardSignalLength = 24 * OctaveShifter::kAnalysisHop;

std::vector<float> clickTrain()
{
    std::vector<float> x (kHardSignalLength, 0.0f);
    for (size_t i = 300; i < x.size(); i += 997)
        x[i] = 1.0f;
    return x;
}

std::vector<float> directCurrent()
{
    return std::vector<float> (kHardSignalLength, 0.5f);
}

std::vector<float> fullScaleNoiseBursts()
{
    juce::Random random (7);
    std::vector<float> x (kHardSignalLength, 0.0f);
    for (size_t i = 0; i < x.size(); ++i)
        if (i % 3000 < 700)
            x[i] = random.nextBool() ? 1.0f : -1.0f;
    return x;
}

// White noise through eight one-pole low-passes at 100 Hz: the spectrum
// falls by about 48 dB an octave, through 1e-19 and on down to nothing.
std::vector<float> steeplyFallingSpectrum()
{
    constexpr int kPoles = 8;
    const double coefficient = std::exp (-2.0 * kPi * 100.0 / kSampleRate);
    juce::Random random (11);
    double state[kPoles] {};
    std::vector<float> x (kHardSignalLength);
    for (auto& sample : x)
    {
        double v = random.nextFloat() * 2.0 - 1.0;
        for (auto& s : state)
            v = s = (1.0 - coefficient) * v + coefficient * s;
        sample = float (v);
    }
    const auto peak = test::peakAbs (x.data(), int (x.size()));
    for (auto& sample : x)
        sample = float (sample * 0.5 / peak);
    return x;
}

std::vector<float> noiseNearTheSmallestSquares()
{
    juce::Random random (13);
    std::vector<float> x (kHardSignalLength);
    for (auto& sample : x)
        sample = (random.nextFloat() * 2.0f - 1.0f) * 3.0e-21f;
    return x;
}

std::vector<float> toneWithNonFiniteSamples()
{
    auto x = test::sine (220.0, kSampleRate, kHardSignalLength, 0.5);
    x[1000] = std::numeric_limits<float>::quiet_NaN();
    x[5000] = std::numeric_limits<float>::infinity();
    return x;
}

void PrintTo (const HardSignal& signal, std::ostream* os)
{
    *os << signal.name;
}

void PrintTo (const StartCase& start, std::ostream* os)
{
    *os << start.name;
}

const HardSignal kHardSignals[] = {
    { "clickTrain", clickTrain },
    { "directCurrent", directCurrent },
    { "fullScaleNoiseBursts", fullScaleNoiseBursts },
    { "steeplyFallingSpectrum", steeplyFallingSpectrum },
    { "noiseNearTheSmallestSquares", noiseNearTheSmallestSquares },
    { "toneWithNonFiniteSamples", toneWithNonFiniteSamples },
};

double largestFinite (const std::vector<float>& x)
{
    double largest = 0.0;
    for (auto v : x)
        if (std::isfinite (v))
            largest = std::max (largest, double (std::abs (v)));
    return largest;
}

// Every output sample is finite and no louder than a few times the input's
// peak: a phasor that left the unit circle grew without bound within a few
// frames, and then every sample was infinite or not a number.
void expectFiniteAndBounded (const std::vector<float>& output, double inputPeak)
{
    constexpr double kMostGain = 4.0;
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_TRUE (std::isfinite (output[i]) && std::abs (output[i]) <= kMostGain * inputPeak)
            << "sample " << i << " is " << output[i] << " (input peak " << inputPeak << ")";
}

class OctaveShifterHardSignals : public ::testing::TestWithParam<std::tuple<HardSignal, StartCase>>
{
};

// Each hard signal, on both frame grids, then a tone: the output stays finite
// and bounded throughout, and the shifter plays on, the tone coming out an
// octave up at its level as from a new shifter.
TEST_P (OctaveShifterHardSignals, FramesItCannotReadLeaveItPlayingOn)
{
    const juce::ScopedNoDenormals audioThreadFloats;
    const auto& [signal, start] = GetParam();
    OctaveShifter shifter;
    shifter.prepare (EngineSpec {}, start.hopStart);

    const auto hard = signal.make();
    expectFiniteAndBounded (shift (shifter, hard), largestFinite (hard));

    const auto tone = test::sine (220.0, kSampleRate, 48 * OctaveShifter::kAnalysisHop, 0.5);
    const auto after = shift (shifter, tone);
    // Its first frames still hold the end of the hard signal.
    expectFiniteAndBounded (after, std::max (largestFinite (hard), largestFinite (tone)));
    const auto result = measureTone (tone, after);
    EXPECT_NEAR (result.levelDifferenceDb, 0.0, 1.0);
    EXPECT_NEAR (result.peakFrequency, 440.0, 3.0);
}

INSTANTIATE_TEST_SUITE_P (
    SignalsAndGrids,
    OctaveShifterHardSignals,
    ::testing::Combine (::testing::ValuesIn (kHardSignals),
                        ::testing::Values (StartCase { "onTheHop", 0 },
                                           StartCase { "staggered", OctaveShifter::kStaggeredStart })),
    [] (const auto& caseInfo)
    { return std::string (std::get<0> (caseInfo.param).name) + "_" + std::get<1> (caseInfo.param).name; });

// One click in silence, at every place within a hop and on both grids: its
// frames have a flat spectrum (no bin stands out, every bin ties) or, before
// the click reaches the window, nothing at all.
TEST (OctaveShifterTest, ALoneClickAnywhereInAHopComesOutFiniteAndBounded)
{
    const juce::ScopedNoDenormals audioThreadFloats;
    for (const int hopStart : { 0, OctaveShifter::kStaggeredStart })
    {
        OctaveShifter shifter;
        shifter.prepare (EngineSpec {}, hopStart);
        for (int offset = 0; offset < OctaveShifter::kAnalysisHop; ++offset)
        {
            SCOPED_TRACE ("hop start " + std::to_string (hopStart) + ", click at " + std::to_string (offset));
            shifter.reset();
            std::vector<float> input (12 * OctaveShifter::kAnalysisHop, 0.0f);
            input[size_t (OctaveShifter::kAnalysisHop + offset)] = 1.0f;
            expectFiniteAndBounded (shift (shifter, input), 1.0);
            if (HasFatalFailure())
                return;
        }
    }
}

// A reset forgets the input, phases and overlap lazily, at the next frame;
// nothing of what was played before may leak into any later output. The
// histories differ in what the lowest bins last held: a tone alone, and a
// tone over a negative offset, which leaves bin 0 a peak of phase pi; and
// the hard signals above leave whatever they leave.
TEST (OctaveShifterTest, AResetShifterSoundsExactlyLikeANewOne)
{
    const juce::ScopedNoDenormals audioThreadFloats;
    std::vector<std::pair<std::string, std::vector<float>>> histories;
    for (const float offset : { 0.0f, -0.25f })
    {
        auto history = test::sine (220.0, kSampleRate, 20 * OctaveShifter::kAnalysisHop + 100, 0.5);
        for (auto& x : history)
            x += offset;
        histories.emplace_back ("tone with offset " + std::to_string (offset), history);
    }
    for (const auto& signal : kHardSignals)
        histories.emplace_back (signal.name, signal.make());

    for (const auto& [name, history] : histories)
    {
        SCOPED_TRACE ("history: " + name);
        OctaveShifter used;
        used.prepare (EngineSpec {});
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

// The engine feeds the shifter a sub-block at a time. Blocks of every kind
// of length, that end on a point in the hop, just past one or stretch over
// several, from either start in the hop and across a reset, must give what
// sample by sample gives, bit for bit.
TEST (OctaveShifterTest, ABlockAtATimeSoundsExactlyAsSampleBySample)
{
    const juce::ScopedNoDenormals audioThreadFloats;
    auto signal = test::sine (220.0, kSampleRate, 30 * OctaveShifter::kAnalysisHop, 0.4);
    const auto overtone = test::sine (1375.0, kSampleRate, (int)signal.size(), 0.1);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += overtone[i];
    // Both before and after the reset the octave has sounded for a while.
    const auto resetAt = 2 * signal.size() / 3 + 17;

    for (const int hopStart : { 0, OctaveShifter::kStaggeredStart })
        for (const int blockSize : { 1, 7, 32, 36, 37, 256, 700 })
        {
            SCOPED_TRACE ("hop start " + std::to_string (hopStart) + ", blocks of " + std::to_string (blockSize));
            OctaveShifter bySample, byBlock;
            bySample.prepare (EngineSpec {}, hopStart);
            byBlock.prepare (EngineSpec {}, hopStart);

            auto blocks = signal;
            for (size_t start = 0; start < signal.size();)
            {
                const auto end =
                    std::min ({ start + size_t (blockSize), signal.size(), start < resetAt ? resetAt : signal.size() });
                byBlock.processBlock (blocks.data() + start, int (end - start));
                start = end;
                if (start == resetAt)
                    byBlock.reset();
            }
            bool sounded = false;
            for (size_t i = 0; i < signal.size(); ++i)
            {
                if (i == resetAt)
                    bySample.reset();
                ASSERT_EQ (blocks[i], bySample.processSample (signal[i])) << "sample " << i;
                sounded |= i < resetAt && ! juce::exactlyEqual (blocks[i], 0.0f);
            }
            EXPECT_TRUE (sounded);
        }
}
} // namespace
} // namespace larchmere
