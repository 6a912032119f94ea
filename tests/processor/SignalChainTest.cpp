// Black-box tests of the audio path: the processor is driven like a host
// drives it and the output is measured (arrival times, levels, exact
// equality with the input, finiteness).

#include "helpers/Emulator.h"
#include "helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace larchmere::test;

namespace
{
// Knob positions of the printed scale points.
constexpr float kTime20ms = 0.0f;
constexpr float kTime100ms = 2.0f;
constexpr float kTime200ms = 4.0f;
constexpr float kTime500ms = 6.0f;
constexpr float kTime2s = 9.0f;

constexpr float kImpulse = 0.25f;
constexpr double kArrivalToleranceSeconds = 1.0 / 48000.0;

Signal impulse (ProcessorHarness& h, int numChannels, double seconds, int channelMask = 3)
{
    auto signal = h.silence (numChannels, seconds);
    for (int c = 0; c < numChannels; ++c)
        if ((channelMask >> c) & 1)
            signal[size_t (c)][0] = kImpulse;
    return signal;
}

double toDb (double ratio)
{
    return 20.0 * std::log10 (ratio);
}
} // namespace

// ---------------------------------------------------------------------------
// Echo timing

struct EchoTimeCase
{
    double sampleRate;
    float knobPosition;
    double seconds;
};

class EchoArrival : public ::testing::TestWithParam<EchoTimeCase>
{
};

// The latency and tone compensations must cancel the oversampler, the tape
// machine and the tone filter delays: the echo's peak lands on the set time.
// One sample of tolerance covers the sub-sample position of that peak.
TEST_P (EchoArrival, ImpulseComesBackOnceAtTheSetTime)
{
    const auto param = GetParam();
    ProcessorHarness h;
    h.setPlainEcho (param.knobPosition);
    h.prepare (param.sampleRate);

    auto signal = impulse (h, 2, param.seconds * 2.0 + 0.1);
    h.process (signal);

    const auto expected = param.seconds * param.sampleRate;
    // One sample at 48 kHz, as a time. The compensations cancel the
    // low-passes' group delays; the peak of a low-passed impulse comes about
    // 20 us before that, which is one sample at 48 kHz but two at 96 kHz.
    const auto tolerance = std::max (1.0, kArrivalToleranceSeconds * param.sampleRate);
    const auto window = size_t (0.005 * param.sampleRate);
    for (const auto& channel : signal)
    {
        EXPECT_NEAR (indexOfPeak (channel), expected, tolerance);

        // Feedback 0: no second echo at twice the time. The tape's low
        // bumps and high-passes leave a slow ringing of about 1.5 % of the
        // echo's peak; a leak of a few percent of feedback would stand above 3 %.
        const auto echo = peakAbs (channel, size_t (expected) - window, size_t (expected) + window);
        const auto secondAt = size_t (expected + param.seconds * param.sampleRate);
        const auto second = peakAbs (channel, secondAt - window, secondAt + window);
        EXPECT_GT (echo, 0.0f);
        EXPECT_LT (second, 0.03f * echo);
        // And nothing before the echo: the mix is all wet.
        EXPECT_LT (peakAbs (channel, 0, size_t (expected) - window), 1.0e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P (ScalePointsAndRates,
                          EchoArrival,
                          ::testing::Values (EchoTimeCase { 44100.0, kTime20ms, 0.02 },
                                             EchoTimeCase { 44100.0, kTime500ms, 0.5 },
                                             EchoTimeCase { 48000.0, kTime20ms, 0.02 },
                                             EchoTimeCase { 48000.0, kTime200ms, 0.2 },
                                             EchoTimeCase { 48000.0, 4.5f, std::sqrt (0.2 * 0.3) },
                                             EchoTimeCase { 48000.0, kTime2s, 2.0 },
                                             EchoTimeCase { 96000.0, kTime100ms, 0.1 },
                                             EchoTimeCase { 96000.0, kTime2s, 2.0 }));

// The tape model after the heads is not linear and remembers its last
// magnetisation, so the reference is a single head fed three impulses, each
// already scaled by 1/sqrt(3), at 0, 0.5 and 1 s: the tape then sees the same
// signal in both runs, and each of the three echoes must match.
TEST (Heads, AllThreeHeadsGiveThreeEchoesAtOneOverRootThreeEach)
{
    const double rate = 48000.0;
    const auto window = size_t (0.005 * rate);
    const auto levelAround = [&] (const std::vector<float>& x, double seconds)
    { return rms (x, size_t (seconds * rate) - window, size_t (seconds * rate) + window); };

    ProcessorHarness single;
    single.setPlainEcho (kTime500ms);
    single.prepare (rate);
    auto reference = single.silence (2, 1.7);
    for (auto& channel : reference)
        for (const auto seconds : { 0.0, 0.5, 1.0 })
            channel[size_t (seconds * rate)] = kImpulse / std::sqrt (3.0f);
    single.process (reference);

    ProcessorHarness three;
    three.setPlainEcho (kTime500ms);
    three.set ("delayHeads", 3.0f);
    three.prepare (rate);
    auto signal = impulse (three, 2, 1.7);
    three.process (signal);

    for (const auto seconds : { 0.5, 1.0, 1.5 })
    {
        const auto centre = seconds * rate;
        EXPECT_NEAR (indexOfPeak (signal[0], size_t (centre) - window, size_t (centre) + window), centre, 1.0);
        // 0.1 dB: the reads of the three heads share one fractional position.
        EXPECT_NEAR (toDb (levelAround (signal[0], seconds) / levelAround (reference[0], seconds)), 0.0, 0.1)
            << "echo at " << seconds << " s";
    }
}

// ---------------------------------------------------------------------------
// Stereo

TEST (StereoSpread, FullWidthMovesLeftEarlyAndRightLate)
{
    const double rate = 48000.0;
    ProcessorHarness h;
    h.setPlainEcho (kTime500ms);
    h.set ("delayWidth", 100.0f);
    h.prepare (rate);
    auto signal = impulse (h, 2, 0.7);
    h.process (signal);

    // ±15 ms (half of 6 % of 500 ms), plus the ±0.4 ms drift wobble.
    const auto tolerance = 0.0004 * rate + 1.0;
    EXPECT_NEAR (indexOfPeak (signal[0]), 0.485 * rate, tolerance);
    EXPECT_NEAR (indexOfPeak (signal[1]), 0.515 * rate, tolerance);
}

struct PingPongCase
{
    const char* name;
    int inputMask;
};

class PingPong : public ::testing::TestWithParam<PingPongCase>
{
};

// Each repeat must sit clearly on one side: the other side at least 20 dB down.
TEST_P (PingPong, RepeatsAlternateStartingLeft)
{
    const double rate = 48000.0;
    ProcessorHarness h;
    h.setPlainEcho (kTime200ms);
    h.set ("delayMode", 1.0f);
    h.set ("delayWidth", 100.0f);
    h.set ("delayFeedback", 60.0f);
    h.prepare (rate);
    auto signal = impulse (h, 2, 0.75, GetParam().inputMask);
    h.process (signal);

    const auto window = size_t (0.005 * rate);
    for (int repeat = 1; repeat <= 3; ++repeat)
    {
        const auto centre = size_t (0.2 * repeat * rate);
        const auto left = rms (signal[0], centre - window, centre + window);
        const auto right = rms (signal[1], centre - window, centre + window);
        const auto loud = repeat % 2 == 1 ? left : right;
        const auto quiet = repeat % 2 == 1 ? right : left;
        EXPECT_GT (toDb (loud / std::max (quiet, 1.0e-12)), 20.0) << "repeat " << repeat;
    }
}

INSTANTIATE_TEST_SUITE_P (Inputs,
                          PingPong,
                          ::testing::Values (PingPongCase { "LeftOnly", 1 }, PingPongCase { "RightOnly", 2 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (PingPong, MonoHostBehavesExactlyAsTape)
{
    auto run = [] (float mode)
    {
        ProcessorHarness h;
        h.setPlainEcho (kTime100ms);
        h.set ("delayMode", mode);
        h.set ("delayFeedback", 50.0f);
        h.set ("delayWidth", 100.0f);
        h.prepare (48000.0, 1);
        auto signal = impulse (h, 1, 0.5);
        h.process (signal);
        return signal;
    };
    const auto tape = run (0.0f);
    const auto pingPong = run (1.0f);
    EXPECT_GT (peakAbs (tape[0]), 0.1f * kImpulse);
    EXPECT_EQ (tape, pingPong);
}

// ---------------------------------------------------------------------------
// Modes

TEST (ModeSwitch, OldEchoesAreGoneAndNewOnesComeOnlyFromLaterInput)
{
    const double rate = 48000.0;
    ProcessorHarness h;
    h.setPlainEcho (kTime100ms);
    h.set ("delayFeedback", 80.0f);
    h.prepare (rate);

    auto before = impulse (h, 2, 0.35);
    h.process (before);
    const auto echoLevel = peakAbs (before[0], size_t (0.25 * rate));
    ASSERT_GT (echoLevel, 0.05f * kImpulse) << "echoes should still be sounding";

    h.set ("delayMode", 1.0f);
    auto after = h.silence (2, 0.5);
    after[0][size_t (0.2 * rate)] = kImpulse; // new input 200 ms after the switch
    h.process (after);

    // 10 ms out, a clear tape, 10 ms in; the tape model's few milliseconds
    // of filter memory may still ring, so look from 40 ms on.
    const auto quietFrom = size_t (0.04 * rate);
    const auto quietTo = size_t (0.2 * rate);
    for (const auto& channel : after)
        EXPECT_LT (peakAbs (channel, quietFrom, quietTo), 0.001f * echoLevel);

    const auto newEcho = size_t (0.3 * rate);
    EXPECT_NEAR (indexOfPeak (after[0], quietTo, after[0].size()), double (newEcho), 1.0);
}

// Every pair of modes, with everything that could hold an old echo in use:
// wow (the tape machine's short delay), drive, tone, spread and both cuts. A
// sustained tone stops exactly when the mode changes; once the 10 ms fade-out
// is over, the oversampler, tape machine, tone and cut filters and the rest of
// the sub-block must be as silent as the cleared tape.
class ModeSwitchPair : public ::testing::TestWithParam<std::pair<int, int>>
{
};

TEST_P (ModeSwitchPair, NothingOfTheOldEchoSurvivesTheSwitch)
{
    const auto [from, to] = GetParam();
    const double rate = 48000.0;
    ProcessorHarness h;
    h.setPlainEcho (kTime100ms);
    h.set ("delayFeedback", 80.0f);
    h.set ("delayWowFlutter", 50.0f);
    h.set ("delaySaturation", 60.0f);
    h.set ("delayTone", 6.0f);
    h.set ("delayWidth", 60.0f);
    h.set ("delayLowCut", 150.0f);
    h.set ("delayHighCut", 6000.0f);
    h.set ("delayMode", float (from));
    h.prepare (rate);

    auto tone = h.silence (2, 0.5);
    for (auto& channel : tone)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.5f * float (std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * double (i) / rate));
    h.process (tone);
    ASSERT_GT (peakAbs (tone[0], size_t (0.4 * rate)), 0.1f) << "the tone and its echoes should be sounding";

    h.set ("delayMode", float (to));
    auto after = h.silence (2, 0.5);
    h.process (after);

    // The fade-out takes 480 samples; a sub-block later everything is clear.
    const auto quietFrom = size_t (0.01 * rate) + 32;
    const auto limit = float (std::pow (10.0, -100.0 / 20.0));
    for (const auto& channel : after)
        EXPECT_LT (peakAbs (channel, quietFrom), limit);
}

static std::string modePairName (const ::testing::TestParamInfo<std::pair<int, int>>& testInfo)
{
    const char* names[] = { "Tape", "PingPong", "Reverse", "Octave" };
    return std::string (names[testInfo.param.first]) + "To" + names[testInfo.param.second];
}

static std::vector<std::pair<int, int>> allModePairs()
{
    std::vector<std::pair<int, int>> pairs;
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
            if (from != to)
                pairs.emplace_back (from, to);
    return pairs;
}

INSTANTIATE_TEST_SUITE_P (AllPairs, ModeSwitchPair, ::testing::ValuesIn (allModePairs()), modePairName);

TEST (DelayOff, EchoesDecayThenTheOutputIsTheInputExactly)
{
    const double rate = 48000.0;
    ProcessorHarness h;
    h.setPlainEcho (kTime20ms);
    h.set ("delayFeedback", 90.0f);
    h.set ("delayMix", 50.0f);
    h.prepare (rate);

    auto start = impulse (h, 2, 0.1);
    h.process (start);
    h.set ("delayOn", 0.0f);

    // The repeats die away on their own (about 0.1 dB per 20 ms trip).
    auto tail = h.silence (2, 14.0);
    h.process (tail);
    const auto early = rms (tail[0], 0, size_t (0.5 * rate));
    const auto later = rms (tail[0], size_t (2.0 * rate), size_t (2.5 * rate));
    EXPECT_GT (early, 0.0);
    EXPECT_LT (later, early);
    // Well past the point where the tape fell silent plus 2.5 s: silence out.
    EXPECT_EQ (peakAbs (tail[0], size_t (13.0 * rate)), 0.0f);

    juce::Random random (7);
    auto music = h.silence (2, 0.2);
    for (auto& channel : music)
        for (auto& x : channel)
            x = random.nextFloat() - 0.5f;
    auto output = music;
    h.process (output);
    EXPECT_EQ (output, music);
}

// ---------------------------------------------------------------------------
// Ducking

TEST (Ducking, MinusTwentyDbUnderASteadyMinusTenDbInput)
{
    const double rate = 48000.0;
    const auto level = float (std::pow (10.0, -10.0 / 20.0));
    auto run = [&] (float duckDb, float& duckAmount)
    {
        ProcessorHarness h;
        h.setPlainEcho (kTime100ms);
        h.set ("delayDuck", duckDb);
        h.prepare (rate);
        // A square wave: its peaks, which the ducker follows, never move.
        auto signal = h.silence (2, 1.0);
        for (auto& channel : signal)
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = (i / 48) % 2 == 0 ? level : -level;
        h.process (signal);
        duckAmount = h.processor.delayDuckAmount.load();
        return rms (signal[0], size_t (0.5 * rate), signal[0].size());
    };

    float ducked = 0.0f, open = 0.0f;
    const auto duckedLevel = run (-20.0f, ducked);
    const auto openLevel = run (0.0f, open);
    EXPECT_NEAR (ducked, 0.5f, 0.001f);
    EXPECT_EQ (open, 0.0f);
    EXPECT_NEAR (duckedLevel / openLevel, 0.5625, 0.005);
}

// ---------------------------------------------------------------------------
// Tempo sync

struct SyncCase
{
    const char* name;
    float note;
    std::optional<double> hostBpm;
    bool hasPlayHead;
    double expectedSeconds;
};

class TempoSync : public ::testing::TestWithParam<SyncCase>
{
};

TEST_P (TempoSync, EchoFollowsTheHostTempo)
{
    const auto param = GetParam();
    const double rate = 48000.0;
    FixedPlayHead playHead (param.hostBpm);
    ProcessorHarness h;
    h.setPlainEcho (kTime20ms);
    h.set ("delaySync", 1.0f);
    h.set ("delayNote", param.note);
    if (param.hasPlayHead)
        h.processor.setPlayHead (&playHead);
    h.prepare (rate);

    auto signal = impulse (h, 2, param.expectedSeconds + 0.1);
    h.process (signal);
    EXPECT_NEAR (indexOfPeak (signal[0]), param.expectedSeconds * rate, 1.0);
    h.processor.setPlayHead (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Cases,
                          TempoSync,
                          ::testing::Values (SyncCase { "QuarterAt120", 5.0f, 120.0, true, 0.5 },
                                             SyncCase { "WholeAt60IsCapped", 8.0f, 60.0, true, 2.0 },
                                             SyncCase { "EighthAt90", 2.0f, 90.0, true, 1.0 / 3.0 },
                                             SyncCase { "NoPlayHead", 2.0f, std::nullopt, false, 0.25 },
                                             SyncCase { "NoTempo", 2.0f, std::nullopt, true, 0.25 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// ---------------------------------------------------------------------------
// Mix, level and bypass

struct MixCase
{
    float mix;
    float dryGain;
    float wetGain;
};

class MixLaw : public ::testing::TestWithParam<MixCase>
{
};

// Dry gain from a DC input before any echo can arrive; wet gain from the
// echo's level relative to the all-wet echo.
TEST_P (MixLaw, DryAndWetGains)
{
    const auto param = GetParam();
    const double rate = 48000.0;
    auto run = [&] (float mix, bool dc)
    {
        ProcessorHarness h;
        h.setPlainEcho (kTime100ms);
        h.set ("delayMix", mix);
        h.prepare (rate);
        auto signal = dc ? h.silence (2, 0.05) : impulse (h, 2, 0.15);
        if (dc)
            for (auto& channel : signal)
                std::fill (channel.begin(), channel.end(), 0.5f);
        h.process (signal);
        return signal;
    };

    const auto dc = run (param.mix, true);
    EXPECT_FLOAT_EQ (dc[0].back(), 0.5f * param.dryGain);

    const auto window = size_t (0.005 * rate);
    const auto echoAt = size_t (0.1 * rate);
    const auto fullWet = rms (run (100.0f, false)[0], echoAt - window, echoAt + window);
    const auto echo = rms (run (param.mix, false)[0], echoAt - window, echoAt + window);
    EXPECT_NEAR (echo / fullWet, param.wetGain, 0.001);
}

INSTANTIATE_TEST_SUITE_P (Table,
                          MixLaw,
                          ::testing::Values (MixCase { 0.0f, 1.0f, 0.0f },
                                             MixCase { 25.0f, 1.0f, 0.5f },
                                             MixCase { 50.0f, 1.0f, 1.0f },
                                             MixCase { 75.0f, 0.5f, 1.0f },
                                             MixCase { 100.0f, 0.0f, 1.0f }));

TEST (OutputLevel, KnobInDecibelsScalesTheOutput)
{
    for (const auto& [db, gain] : { std::pair { -12.0f, 0.2512f }, std::pair { 12.0f, 3.981f } })
    {
        ProcessorHarness h;
        h.set ("delayOn", 0.0f);
        h.set ("outputGain", db);
        h.prepare (48000.0);
        auto signal = h.silence (2, 0.01);
        signal[0][100] = 0.1f;
        h.process (signal);
        EXPECT_NEAR (signal[0][100], 0.1f * gain, 0.0001f) << db << " dB";
    }
}

TEST (Bypass, AfterTheRampTheOutputIsTheInputWhileEchoesWouldSound)
{
    const double rate = 48000.0;
    ProcessorHarness h;
    h.setPlainEcho (kTime20ms);
    h.set ("delayFeedback", 90.0f);
    h.set ("outputGain", -6.0f);
    h.prepare (rate);

    auto start = impulse (h, 2, 0.1);
    h.process (start);
    h.set ("masterBypass", 1.0f);

    juce::Random random (3);
    auto input = h.silence (2, 0.3);
    for (auto& channel : input)
        for (auto& x : channel)
            x = random.nextFloat() - 0.5f;
    auto output = input;
    h.process (output);

    const auto rampEnd = size_t (0.02 * rate);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = rampEnd; i < input[c].size(); ++i)
            ASSERT_EQ (output[c][i], input[c][i]) << "channel " << c << " sample " << i;
}

TEST (Bypass, TogglingCrossfadesLinearlyOverTwentyMilliseconds)
{
    const double rate = 48000.0;
    ProcessorHarness h;
    h.setPlainEcho (kTime2s); // all wet, and no echo within the test
    h.prepare (rate);
    auto settle = h.silence (2, 0.05);
    h.process (settle);

    h.set ("masterBypass", 1.0f);
    auto signal = h.silence (2, 0.05);
    for (auto& channel : signal)
        std::fill (channel.begin(), channel.end(), 0.5f);
    h.process (signal);

    // The wet path is silent, so the output is the dry input times the ramp.
    const auto steps = int (std::floor (0.02 * rate));
    for (int i = 0; i < steps + 10; ++i)
        ASSERT_NEAR (signal[0][size_t (i)], 0.5f * float (std::min (i + 1, steps)) / float (steps), 1.0e-5f) << i;
}

// ---------------------------------------------------------------------------
// Bad input and odd buffers

TEST (NonFinite, NanInTheInputGivesZeroThereAndNothingNonFiniteAfter)
{
    const double rate = 48000.0;
    ProcessorHarness h;
    h.setPlainEcho (kTime20ms);
    h.set ("delayMix", 50.0f);
    h.set ("delayFeedback", 70.0f);
    h.prepare (rate);

    auto signal = h.silence (2, 0.5);
    juce::Random random (11);
    for (auto& channel : signal)
        for (auto& x : channel)
            x = 0.5f * (random.nextFloat() - 0.5f);
    const size_t bad = 700;
    signal[0][bad] = std::numeric_limits<float>::quiet_NaN();
    signal[1][bad + 1] = std::numeric_limits<float>::infinity();
    h.process (signal);

    EXPECT_EQ (signal[0][bad], 0.0f);
    EXPECT_EQ (signal[1][bad + 1], 0.0f);
    for (const auto& channel : signal)
        for (const auto x : channel)
            ASSERT_TRUE (std::isfinite (x));
    EXPECT_GT (rms (signal[0], bad + 2000, signal[0].size()), 0.01) << "processing continues";
}

TEST (NonFinite, FullFeedbackWithALoudInputStaysBoundedForAMinute)
{
    const double rate = 48000.0;
    ProcessorHarness h;
    h.setPlainEcho (kTime100ms);
    h.set ("delayFeedback", 100.0f);
    h.set ("delaySaturation", 100.0f);
    h.set ("delayMix", 50.0f);
    h.prepare (rate);

    juce::Random random (5);
    float peak = 0.0f;
    for (int second = 0; second < 60; ++second)
    {
        auto signal = h.silence (2, 1.0);
        for (auto& channel : signal)
            for (auto& x : channel)
                x = 2.0f * (random.nextFloat() - 0.5f);
        h.process (signal);
        for (const auto& channel : signal)
            for (const auto x : channel)
            {
                ASSERT_TRUE (std::isfinite (x)) << "second " << second;
                peak = std::max (peak, std::abs (x));
            }
    }
    // Dry (1) plus an echo whose tape level the soft clipper holds within ±1;
    // the tape model's makeup and filters may overshoot that a little.
    EXPECT_LT (peak, 4.0f);
}

struct OctaveCase
{
    const char* preset;
    double sampleRate;
};

void PrintTo (const OctaveCase& octaveCase, std::ostream* os)
{
    *os << octaveCase.preset << " at " << octaveCase.sampleRate << " Hz";
}

class OctavePresetClicks : public ::testing::TestWithParam<OctaveCase>
{
};

// Full-scale clicks in silence, the same on both sides, a second and a bit
// apart so that each falls elsewhere on both shifters' frame grids (the two
// channels' shifters work on grids half a hop apart), and the train starts
// at several places. After every click both channels still echo: each as
// loud as after the first click or louder (the feedback only adds), and the
// two within a few dB of each other (the presets are symmetric but for the
// spread, whose early left and late right put up to 6 dB between the sides
// over one window). Nothing is ever non-finite. A click in silence once
// left one channel's shifter with phasors off the unit circle that grew
// until they were no numbers, and that channel's echo fell 15 dB, to the
// other side's crossfeed alone, for good.
TEST_P (OctavePresetClicks, EveryClickEchoesOnBothChannels)
{
    constexpr int kClicks = 7;
    constexpr double kSpacingSeconds = 1.0 + 61.0 / 48000.0;
    constexpr double kMostChannelDifferenceDb = 8.0;
    constexpr double kMostFallSinceFirstDb = 6.0;
    constexpr size_t kSkipAfterClick = 200; // the dry click and its first samples
    const auto [presetName, rate] = GetParam();
    if (kUnderEmulation && rate > 48000.0)
        GTEST_SKIP() << "under the emulator a 96 kHz train takes a minute; the native build runs it, "
                        "and the 44.1 and 48 kHz trains run here";

    for (const double firstClickSeconds : { 0.45, 0.5, 0.7 })
    {
        SCOPED_TRACE ("first click at " + std::to_string (firstClickSeconds) + " s");
        ProcessorHarness h;
        auto& presets = h.processor.presetManager;
        int index = -1;
        for (int i = 0; i < presets.getNumFactoryPresets(); ++i)
            if (presets.getFactoryPresets()[size_t (i)].name == presetName)
                index = i;
        ASSERT_GE (index, 0);
        presets.applyFactory (index);
        h.prepare (rate);

        const auto spacing = size_t (std::lround (kSpacingSeconds * rate));
        const auto first = size_t (std::lround (firstClickSeconds * rate));
        auto signal = h.silence (2, firstClickSeconds + kClicks * kSpacingSeconds);
        for (int k = 0; k < kClicks; ++k)
            signal[0][first + size_t (k) * spacing] = signal[1][first + size_t (k) * spacing] = 1.0f;
        h.process (signal);

        for (const auto& channel : signal)
            for (const auto x : channel)
                ASSERT_TRUE (std::isfinite (x));
        // What follows each click up to the next, from the second click on
        // (the first one's echo may come after its window at long delays).
        auto levelAfter = [&] (int k, int channel)
        {
            const auto from = first + size_t (k) * spacing + kSkipAfterClick;
            const auto to = first + size_t (k + 1) * spacing;
            return toDb (rms (signal[size_t (channel)], from, to));
        };
        for (int k = 1; k < kClicks; ++k)
        {
            SCOPED_TRACE ("after click " + std::to_string (k));
            EXPECT_NEAR (levelAfter (k, 0), levelAfter (k, 1), kMostChannelDifferenceDb);
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_GT (levelAfter (k, channel), levelAfter (1, channel) - kMostFallSinceFirstDb)
                    << "channel " << channel;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (PresetsAndRates,
                          OctavePresetClicks,
                          ::testing::Values (OctaveCase { "Octave Shimmer", 44100.0 },
                                             OctaveCase { "Octave Shimmer", 48000.0 },
                                             OctaveCase { "Octave Shimmer", 96000.0 },
                                             OctaveCase { "Octave Bloom", 44100.0 },
                                             OctaveCase { "Octave Bloom", 48000.0 },
                                             OctaveCase { "Octave Bloom", 96000.0 },
                                             OctaveCase { "Octave Slap", 44100.0 },
                                             OctaveCase { "Octave Slap", 48000.0 },
                                             OctaveCase { "Octave Slap", 96000.0 }),
                          [] (const auto& caseInfo)
                          {
                              // "Octave Bloom" at 48 kHz: Bloom_48000
                              return std::string (caseInfo.param.preset).substr (std::strlen ("Octave ")) + "_" +
                                     std::to_string (int (caseInfo.param.sampleRate));
                          });

TEST (Buffers, EmptyBlocksAndChannelLessBuffersChangeNothing)
{
    auto run = [] (bool withEmptyCalls)
    {
        ProcessorHarness h;
        h.setPlainEcho (kTime20ms);
        h.set ("delayFeedback", 50.0f);
        h.prepare (48000.0);
        auto signal = impulse (h, 2, 0.05);
        h.process (signal);
        if (withEmptyCalls)
        {
            juce::MidiBuffer midi;
            juce::AudioBuffer<float> noSamples (2, 0);
            juce::AudioBuffer<float> noChannels (0, 512);
            h.processor.processBlock (noSamples, midi);
            h.processor.processBlock (noChannels, midi);
        }
        auto more = h.silence (2, 0.1);
        h.process (more);
        return more;
    };
    EXPECT_EQ (run (true), run (false));
}

// A low cut gliding redesigns its filter once per sub-block, which makes the
// sub-block boundaries audible in the last bits: a 100-sample host block must
// match host blocks of 32, 32, 32 and 4 exactly, and differ from 50 + 50.
TEST (Buffers, HostBlocksAreCutIntoSubBlocksOfThirtyTwo)
{
    auto run = [] (std::initializer_list<int> blocks)
    {
        ProcessorHarness h;
        h.setPlainEcho (kTime20ms);
        h.set ("delayMix", 50.0f);
        h.prepare (48000.0);
        juce::Random random (9);
        auto preRoll = h.silence (2, 0.04);
        for (auto& channel : preRoll)
            for (auto& x : channel)
                x = random.nextFloat() - 0.5f;
        h.process (preRoll);
        h.set ("delayLowCut", 1000.0f);

        Signal input (2, std::vector<float> (100));
        for (auto& channel : input)
            for (auto& x : channel)
                x = random.nextFloat() - 0.5f;

        Signal output (2);
        size_t start = 0;
        for (const auto n : blocks)
        {
            Signal block (2);
            for (size_t c = 0; c < 2; ++c)
                block[c].assign (input[c].begin() + long (start), input[c].begin() + long (start) + n);
            h.process (block, n);
            for (size_t c = 0; c < 2; ++c)
                output[c].insert (output[c].end(), block[c].begin(), block[c].end());
            start += size_t (n);
        }
        return output;
    };

    const auto whole = run ({ 100 });
    EXPECT_EQ (whole, run ({ 32, 32, 32, 4 }));
    EXPECT_NE (whole, run ({ 50, 50 }));
}

TEST (Buffers, OutputsBeyondTheInputsAreCleared)
{
    ProcessorHarness h;
    h.setPlainEcho (kTime20ms);
    h.set ("delayMix", 50.0f);
    h.prepare (48000.0);

    juce::AudioBuffer<float> buffer (4, 256);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (c, i, 0.25f);
    juce::MidiBuffer midi;
    h.processor.processBlock (buffer, midi);

    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (c, i), 0.0f) << "channel " << c;
    EXPECT_FLOAT_EQ (buffer.getSample (0, 255), 0.25f) << "the inputs still pass";
}

TEST (Buffers, MonoHostProcessesOneChannel)
{
    ProcessorHarness h;
    h.setPlainEcho (kTime20ms);
    h.prepare (48000.0, 1);
    auto signal = impulse (h, 1, 0.05);
    h.process (signal);
    EXPECT_NEAR (indexOfPeak (signal[0]), 0.02 * 48000.0, 1.0);
}

TEST (Buffers, BeforePrepareTheInputIsLeftInPlace)
{
    LarchmereEffectsAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 64);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (c, i, 0.1f * float (i));
    const juce::AudioBuffer<float> copy (buffer);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (c, i), copy.getSample (c, i));
}

// A faulty host sends a normalised value that is not a number. The audio
// path reads it as the parameter's default, so the output is exactly that of
// an instance where the parameter was never touched: not muted, and no
// engine reset every block.
TEST (NonFinite, AParameterValueThatIsNotANumberActsAsItsDefault)
{
    const double rate = 48000.0;
    ProcessorHarness reference;
    reference.prepare (rate);
    auto input = reference.silence (2, 0.25);
    juce::Random random (5);
    for (auto& channel : input)
        for (auto& x : channel)
            x = 0.5f * (random.nextFloat() - 0.5f);
    auto expected = input;
    reference.process (expected);
    ASSERT_GT (rms (expected[0], 0, expected[0].size()), 0.01);

    for (auto* parameter : reference.processor.presetManager.getRangedParameters())
    {
        const auto id = parameter->getParameterID();
        SCOPED_TRACE (id);
        ProcessorHarness h;
        h.prepare (rate);
        auto* faulty = h.processor.parameters.getParameter (id);
        faulty->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        (void)faulty->getCurrentValueAsText();

        auto output = input;
        h.process (output);
        for (size_t c = 0; c < output.size(); ++c)
            for (size_t i = 0; i < output[c].size(); ++i)
                ASSERT_EQ (output[c][i], expected[c][i]) << "channel " << c << ", sample " << i;
    }
}

TEST (Buffers, AnUnsupportedSampleRateLeavesThePluginPassingItsInputOn)
{
    struct Case
    {
        double rate;
        bool supported;
    };
    const Case cases[] = {
        { 7999.0, false },
        { 8000.0, true },
        { 768000.0, true },
        { 768001.0, false },
        { 4.0e9, false },
        { 0.0, false },
        { -48000.0, false },
        { std::numeric_limits<double>::quiet_NaN(), false },
        { std::numeric_limits<double>::infinity(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        EXPECT_EQ (LarchmereEffectsAudioProcessor::isSupportedSampleRate (c.rate), c.supported);
        if (c.supported)
            continue;

        // Even after a good prepare, a refused rate must not leave the
        // engine running on buffers sized for the old one.
        ProcessorHarness h;
        h.prepare (48000.0);
        h.processor.prepareToPlay (c.rate, ProcessorHarness::kHostBlock);
        auto signal = h.silence (2, 0.05);
        signal[0][10] = 0.5f;
        signal[1][20] = -0.25f;
        const auto input = signal;
        h.process (signal);
        EXPECT_EQ (signal, input);
    }
}
