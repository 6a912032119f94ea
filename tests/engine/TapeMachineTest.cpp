// The tape machine at twice a 48 kHz host rate, as the engine runs it: delay,
// silence, makeup across the drive range, parameter glides, wow limits and
// recovery from bad input.

#include "engine/tape/TapeMachine.h"
#include "engine/shared/EngineConstants.h"

#include "helpers/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace larchmere
{
namespace
{
constexpr double kHostRate = 48000.0;
constexpr double kModelRate = 2.0 * kHostRate;
constexpr int kBlock = 64; // a 32-sample sub-block, oversampled

class TapeMachineTest : public ::testing::Test
{
protected:
    void SetUp() override { prepare (machine, kHostRate); }

    static void prepare (TapeMachine& m, double hostRate)
    {
        m.prepare ({ 2.0 * hostRate, kBlock });
        m.setLowPassOverride (7000.0);
    }

    // Runs a mono signal through in 64-sample blocks, in place.
    static void run (TapeMachine& m, std::vector<float>& signal, float mix = 1.0f)
    {
        for (size_t start = 0; start < signal.size(); start += kBlock)
        {
            float* channels[] = { signal.data() + start };
            const int n = static_cast<int> (std::min<size_t> (kBlock, signal.size() - start));
            m.process (channels, 1, n, mix, mix);
        }
    }

    // Largest first difference: how far the wave moves in one sample.
    static double largestStep (const std::vector<float>& signal, size_t from, size_t to)
    {
        double step = 0.0;
        for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
            step = std::max (step, std::abs ((double)signal[i] - signal[i - 1]));
        return step;
    }

    // Largest second difference: a smooth wave barely bends from one sample
    // to the next, while a gain step shows as a spike.
    static double largestKink (const std::vector<float>& signal, size_t from, size_t to)
    {
        double kink = 0.0;
        for (size_t i = std::max<size_t> (from, 2); i < to; ++i)
            kink = std::max (kink, std::abs ((double)signal[i] - 2.0 * signal[i - 1] + signal[i - 2]));
        return kink;
    }

    TapeMachine machine;
};

TEST_F (TapeMachineTest, WithoutWowTheDelayIsExactlyTheBaseDelay)
{
    // 2 x round(0.006 x 48000) = 576 samples at the model's rate.
    EXPECT_EQ (machine.getBaseDelay(), 576.0f);
    machine.setParameters (1.0f, 0.4f, 0.0f, 1.0f, true);

    auto signal = test::sine (440.0, kModelRate, 4096, 0.5);
    const auto input = signal;
    for (size_t start = 0; start < signal.size(); start += kBlock)
    {
        float* channels[] = { signal.data() + start };
        machine.process (channels, 1, kBlock, 1.0f, 1.0f);
        ASSERT_EQ (machine.getLastReadDelay(), 576.0f);
    }

    // With the mix at 0 the machine is a bare delay line: bit-exact.
    machine.rewind();
    auto bare = input;
    run (machine, bare, 0.0f);
    for (size_t i = 0; i < bare.size(); ++i)
        ASSERT_EQ (bare[i], i < 576 ? 0.0f : input[i - 576]) << "sample " << i;
}

TEST_F (TapeMachineTest, SilenceInGivesSilenceOut)
{
    // The record and playback biases cancel exactly, so from a reset a silent
    // input gives exact zeros even at full drive and wow.
    machine.setParameters (1.0f, 1.0f, 1.0f, 1.0f, true);
    std::vector<float> silence ((size_t)kModelRate, 0.0f);
    run (machine, silence);
    EXPECT_EQ (test::peakAbs (silence.data(), (int)silence.size()), 0.0);

    // After a loud passage the tape keeps a remanent magnetisation: a constant
    // that the 7 Hz and 5 Hz high-passes remove. Three seconds is ~90 time
    // constants of the 5 Hz filter.
    auto loud = test::sine (150.0, kModelRate, (int)kModelRate / 2, 0.9);
    run (machine, loud);
    std::vector<float> tail ((size_t)(3.5 * kModelRate), 0.0f);
    run (machine, tail);
    const int last = (int)(0.5 * kModelRate);
    EXPECT_LT (test::peakAbs (tail.data() + tail.size() - last, last), 1e-12);
}

// Small-signal gain after the engine's makeup, and the compression of a loud
// sine, across the drive range.
struct DriveLevels
{
    double smallGainDb;
    double loudGainDb;
};

DriveLevels measureDrive (float drive)
{
    TapeMachine m;
    m.prepare ({ kModelRate, kBlock });
    m.setLowPassOverride (7000.0);
    m.setParameters (1.0f, drive, 0.0f, 1.0f, true);

    const int length = (int)kModelRate / 2;
    const int settled = length / 2;
    auto measure = [&] (double amplitude)
    {
        m.rewind();
        auto signal = test::sine (1000.0, kModelRate, length, amplitude);
        const double in = test::rms (signal.data() + settled, length - settled);
        for (size_t start = 0; start < signal.size(); start += kBlock)
        {
            float* channels[] = { signal.data() + start };
            m.process (channels, 1, kBlock, 1.0f, 1.0f);
        }
        const double out = test::rms (signal.data() + settled, length - settled) / m.getMakeupProduct();
        return test::toDb (out / in);
    };
    return { measure (0.01), measure (1.0) };
}

TEST (TapeMachineDriveTest, MakeupKeepsSmallSignalLevelWhileFullDriveCompresses)
{
    const auto clean = measureDrive (0.0f);
    for (float drive : { 0.4f, 0.7f, 1.0f })
    {
        const auto driven = measureDrive (drive);
        EXPECT_NEAR (driven.smallGainDb, clean.smallGainDb, 1.0) << "drive " << drive;
    }

    // At -12 dB drive a full-scale sine is still nearly linear; at +18 dB the
    // hysteresis saturates it and its gain falls well below the small-signal
    // gain (measured: within 0.3 dB across the drives, -16 dB at full drive).
    const auto full = measureDrive (1.0f);
    EXPECT_NEAR (clean.loudGainDb, clean.smallGainDb, 1.0);
    EXPECT_LT (full.loudGainDb, full.smallGainDb - 6.0);
}

TEST_F (TapeMachineTest, DriveChangeGlidesWithoutAStep)
{
    constexpr int block = 32;
    const int settle = (int)(0.3 * kModelRate); // whole blocks
    const int oneTimeConstant = (int)(0.025 * kModelRate);
    const int total = settle + (int)(0.5 * kModelRate);

    struct Run
    {
        double stepAcrossChange; // just after the change
        double kinkAcrossChange;
        double steadyStep; // settled at the new drive
        double steadyKink;
        double driveAfter25ms;
        bool stillGliding;
    };

    // A 100 Hz sine whose drive jumps from 0 % to 100 % after 0.3 s.
    auto runChange = [&] (bool noRamp)
    {
        machine.setParameters (1.0f, 0.0f, 0.0f, 1.0f, true);
        machine.rewind();
        auto signal = test::sine (100.0, kModelRate, total, 0.2);
        Run result {};
        for (int offset = 0; offset < total; offset += block)
        {
            if (offset == settle)
                machine.setParameters (1.0f, 1.0f, 0.0f, 1.0f, noRamp);
            if (offset == settle + oneTimeConstant)
                result.driveAfter25ms = machine.getCurrentParameters().driveDb;
            float* channels[] = { signal.data() + offset };
            machine.process (channels, 1, block, 1.0f, 1.0f);
        }
        const auto changeFrom = (size_t)settle - 2;
        const auto changeTo = (size_t)settle + 4000;
        const auto steadyFrom = (size_t)total - 20000;
        result.stepAcrossChange = largestStep (signal, changeFrom, changeTo);
        result.kinkAcrossChange = largestKink (signal, changeFrom, changeTo);
        result.steadyStep = largestStep (signal, steadyFrom, (size_t)total);
        result.steadyKink = largestKink (signal, steadyFrom, (size_t)total);
        result.stillGliding = machine.isGliding();
        return result;
    };

    const auto glided = runChange (false);
    // One 25 ms time constant: 63 % of the way from -12 to +18 dB; settled
    // (to 0.0001 dB) after 25 ms x ln (30 / 0.0001) = 315 ms.
    EXPECT_NEAR (glided.driveAfter25ms, -12.0 + 30.0 * (1.0 - std::exp (-1.0)), 0.05);
    EXPECT_FALSE (glided.stillGliding);

    // While gliding the wave never moves or bends more in one sample than it
    // does at rest at the new drive (10 % margin for the waveform changing
    // shape on the way; measured here 0.66 and 0.49 of the steady values).
    EXPECT_LT (glided.stepAcrossChange, 1.1 * glided.steadyStep);
    EXPECT_LT (glided.kinkAcrossChange, 1.1 * glided.steadyKink);

    // The same change without the glide kinks the wave some fifty times
    // harder than the steady wave bends: the check can see a step.
    const auto jumped = runChange (true);
    EXPECT_GT (jumped.kinkAcrossChange, 10.0 * jumped.steadyKink);
}

// A host block that changes nothing must leave the machine steady: a glide
// redesigns every filter at every sample, which is the model's costliest path.
// Only a real change of a target starts one.
TEST_F (TapeMachineTest, OnlyAChangedTargetStartsAGlide)
{
    struct Case
    {
        const char* name;
        float tapeType, drive, wow, amount;
        bool glides;
    };
    const Case settled { "settled", 1.0f, 0.4f, 0.3f, 1.0f, false };
    const Case cases[] = {
        settled,
        { "drive", 1.0f, 0.5f, 0.3f, 1.0f, true },
        { "wow", 1.0f, 0.4f, 0.35f, 1.0f, true },
        { "amount", 1.0f, 0.4f, 0.3f, 0.5f, true },
        { "tape type", 1.5f, 0.4f, 0.3f, 1.0f, true },
    };
    for (const auto& c : cases)
    {
        machine.setParameters (settled.tapeType, settled.drive, settled.wow, settled.amount, true);
        std::vector<float> signal (kBlock, 0.0f);
        run (machine, signal);
        ASSERT_FALSE (machine.isGliding());

        // Hosts send every value once per block, changed or not.
        for (int block = 0; block < 3; ++block)
            machine.setParameters (c.tapeType, c.drive, c.wow, c.amount, false);
        EXPECT_EQ (machine.isGliding(), c.glides) << c.name;
    }
}

TEST (TapeMachineWowTest, FullWowSwingsWithinTheBuffer)
{
    for (double hostRate : { 44100.0, 96000.0 })
    {
        TapeMachine m;
        m.prepare ({ 2.0 * hostRate, kBlock });
        m.setParameters (1.0f, 0.4f, 1.0f, 1.0f, true);
        EXPECT_NEAR (m.getCurrentParameters().wowDepth, 0.021, 1e-12);

        const double modelRate = 2.0 * hostRate;
        const double base = m.getBaseDelay();
        const double range = 0.0055 * modelRate;
        float lowest = std::numeric_limits<float>::max();
        float highest = 0.0f;
        bool finite = true;

        // Eight seconds: three new drift targets at speed 0.5.
        std::vector<float> block ((size_t)kBlock);
        float* channels[] = { block.data() };
        const int blocks = (int)(8.0 * modelRate) / kBlock;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < kBlock; ++i)
                block[(size_t)i] = 0.3f * (float)std::sin (0.01 * (b * kBlock + i));
            m.process (channels, 1, kBlock, 1.0f, 1.0f);
            lowest = std::min (lowest, m.getLastReadDelay());
            highest = std::max (highest, m.getLastReadDelay());
            finite = finite && std::isfinite (block[0]) && std::isfinite (block[kBlock - 1]);
        }

        EXPECT_TRUE (finite) << hostRate;
        EXPECT_GE (lowest, std::max (3.0, base - range)) << hostRate;
        EXPECT_LE (highest, std::min (m.getBufferLength() - 4.0, base + range)) << hostRate;
        // The wobble is several milliseconds deep.
        EXPECT_GT ((highest - lowest) / modelRate, 0.003) << hostRate;
    }
}

TEST_F (TapeMachineTest, NonFiniteInputIsTreatedAsSilenceAndTheTapeRecovers)
{
    machine.setParameters (1.0f, 0.8f, 0.5f, 1.0f, true);
    const auto input = test::sine (300.0, kModelRate, (int)kModelRate / 4, 0.5);

    auto runWith = [&] (float injected)
    {
        machine.rewind();
        auto signal = input;
        signal[5000] = injected;
        run (machine, signal);
        return signal;
    };

    const auto reference = runWith (0.0f);
    for (float bad : { std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        const auto output = runWith (bad);
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ (output[i], reference[i]) << "injected " << bad << ", sample " << i;
    }

    // A huge but finite sample drives the hysteresis far past saturation; the
    // output stays finite and bounded.
    const auto output = runWith (1.0e30f);
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_TRUE (std::isfinite (output[i])) << "sample " << i;
    EXPECT_LT (test::peakAbs (output.data(), (int)output.size()), 100.0);
}
// The two channels share each stage in the lanes of one register, and mono
// repeats the only channel in the spare lane. Each channel of a stereo run
// must come out exactly as the same signal run alone, whatever the other
// channel carries, through a glide and a change of mix.
TEST (TapeMachineStereoTest, EachChannelMatchesTheSameSignalRunAlone)
{
    constexpr int kSamples = 64 * 120;
    std::vector<float> left (kSamples), right (kSamples);
    for (int i = 0; i < kSamples; ++i)
    {
        const double t = i / kModelRate;
        left[(size_t)i] = static_cast<float> (0.9 * std::sin (2.0 * kPi * 220.0 * t));
        right[(size_t)i] = static_cast<float> (1.4 * std::sin (2.0 * kPi * 3100.0 * t) + 0.2);
    }

    auto runChannels = [] (std::vector<std::vector<float>> signals)
    {
        TapeMachine m;
        m.prepare ({ kModelRate, kBlock });
        m.setParameters (2.0f, 0.9f, 0.6f, 1.0f, true);
        for (int start = 0; start < kSamples; start += kBlock)
        {
            if (start == kSamples / 2)
                m.setParameters (0.5f, 0.3f, 0.6f, 0.8f, false); // glides over the next blocks
            std::vector<float*> channels;
            for (auto& s : signals)
                channels.push_back (s.data() + start);
            const float mix = start < kSamples / 4 ? 1.0f : 0.6f;
            m.process (channels.data(), static_cast<int> (channels.size()), kBlock, mix, mix);
        }
        return signals;
    };

    const auto stereo = runChannels ({ left, right });
    const auto leftAlone = runChannels ({ left });
    const auto rightAlone = runChannels ({ right });
    for (size_t i = 0; i < (size_t)kSamples; ++i)
    {
        ASSERT_EQ (stereo[0][i], leftAlone[0][i]) << "left, sample " << i;
        ASSERT_EQ (stereo[1][i], rightAlone[0][i]) << "right, sample " << i;
    }
    EXPECT_GT (test::peakAbs (stereo[1].data(), kSamples), 0.1f); // the tape really played
}

// After loud stereo play with the wow swinging, reset forgets the audio (a
// silent input then gives exact zeros, the wow still running) and rewind also
// restarts the writer and the wow: the machine then plays, bit for bit, as
// one freshly prepared.
TEST (TapeMachineLifecycleTest, ResetForgetsTheTapeAndRewindSoundsAsFreshlyPrepared)
{
    constexpr int kSamples = kBlock * 400;
    auto prepared = []
    {
        TapeMachine m;
        m.prepare ({ kModelRate, kBlock });
        m.setLowPassOverride (7000.0);
        m.setParameters (2.0f, 0.8f, 1.0f, 1.0f, true);
        return m;
    };
    auto run = [] (TapeMachine& m, std::vector<std::vector<float>> signals)
    {
        for (int start = 0; start < kSamples; start += kBlock)
        {
            float* channels[] = { signals[0].data() + start, signals[1].data() + start };
            m.process (channels, 2, kBlock, 1.0f, 1.0f);
        }
        return signals;
    };
    const std::vector<std::vector<float>> music { test::sine (180.0, kModelRate, kSamples, 0.9),
                                                  test::sine (2500.0, kModelRate, kSamples, 0.6) };
    const std::vector<std::vector<float>> silence (2, std::vector<float> ((size_t)kSamples, 0.0f));

    auto used = prepared();
    run (used, music);
    used.reset();
    for (const auto& channel : run (used, silence))
        EXPECT_EQ (test::peakAbs (channel.data(), kSamples), 0.0);

    run (used, music);
    used.rewind();
    auto fresh = prepared();
    const auto fromUsed = run (used, music);
    const auto fromFresh = run (fresh, music);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < (size_t)kSamples; ++i)
            ASSERT_EQ (fromUsed[c][i], fromFresh[c][i]) << "channel " << c << ", sample " << i;
}

TEST (TapeMachineLifecycleTest, AnUnpreparedMachineLeavesAudioAlone)
{
    TapeMachine unprepared;
    std::vector<float> signal { 0.5f, -0.25f, 0.125f };
    float* channels[] = { signal.data() };
    unprepared.process (channels, 1, 3, 1.0f, 1.0f);
    EXPECT_EQ (signal, (std::vector<float> { 0.5f, -0.25f, 0.125f }));
}
} // namespace
} // namespace larchmere
