// The engine's reset forgets the tape instead of zeroing it. Whatever was
// played before, a reset engine must then sound exactly, bit for bit, like
// one that has just been prepared, in every mode: nothing of the old tape,
// the reverse recordings, the octave shifters or the diffusers may come back
// as the new echoes reach the old material's boundary. And the engine's two
// builds of its loops (baseline and AVX2/FMA) must sound the same in every
// mode but for rounding. A value that is no number on the loop is reported,
// and a rewind brings the engine back from it.

#include "engine/echo/TapeDelayEngine.h"
#include "engine/shared/EngineConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace larchmere
{
namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlock = TapeDelayEngine::kMaxBlock;

struct Stereo
{
    std::vector<float> left, right;
};

// A plucked tone over quiet noise, different on each side.
Stereo music (int numSamples, unsigned seed)
{
    Stereo signal { std::vector<float> ((size_t)numSamples), std::vector<float> ((size_t)numSamples) };
    for (int i = 0; i < numSamples; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const auto noise = 0.02f * (static_cast<float> (seed >> 8) / static_cast<float> (1u << 24) - 0.5f);
        const auto t = double (i % 12000) / kSampleRate;
        const auto tone = float (0.4 * std::exp (-4.0 * t) * std::sin (2.0 * kPi * 330.0 * t));
        signal.left[(size_t)i] = tone + noise;
        signal.right[(size_t)i] = 0.5f * tone - noise;
    }
    return signal;
}

void prepareWithSettings (TapeDelayEngine& engine,
                          int mode,
                          int heads,
                          bool wideBuild = instructions::processorRunsWideBuild())
{
    engine.setRequestedMode (mode);
    engine.setHeads (heads);
    engine.setTargetDelaySamples (0.25 * kSampleRate);
    engine.setFeedbackTarget (0.7f);
    engine.setWidthTarget (0.5f);
    engine.setToneTarget (0.8f);
    engine.prepare ({ kSampleRate, kBlock, 2, wideBuild });
    engine.skipRampsToTargets();
}

Stereo run (TapeDelayEngine& engine, Stereo signal)
{
    const auto numSamples = int (signal.left.size());
    for (int start = 0; start + kBlock <= numSamples; start += kBlock)
    {
        float* channels[2] = { signal.left.data() + start, signal.right.data() + start };
        engine.process ({ channels, 2, kBlock, { 1.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 1.0f } });
    }
    return signal;
}

// After a rewind, `engine` plays new music bit for bit as `fresh` does. Long
// enough for the heads, the reverse grains (twice the delay back) and the
// octave shifter's lead to reach past where the old tape ended.
void expectSoundsAsFresh (TapeDelayEngine& engine, TapeDelayEngine& fresh, unsigned seed)
{
    const auto after = music (int (1.5 * kSampleRate) / kBlock * kBlock, seed);
    const auto fromEngine = run (engine, after);
    const auto fromFresh = run (fresh, after);
    for (size_t i = 0; i < after.left.size(); ++i)
    {
        ASSERT_EQ (fromEngine.left[i], fromFresh.left[i]) << "left, sample " << i;
        ASSERT_EQ (fromEngine.right[i], fromFresh.right[i]) << "right, sample " << i;
    }
}

struct ResetCase
{
    const char* name;
    int mode;
    int heads;
};

void PrintTo (const ResetCase& resetCase, std::ostream* os)
{
    *os << resetCase.name;
}

class EngineReset : public ::testing::TestWithParam<ResetCase>
{
};

TEST_P (EngineReset, AResetEngineSoundsExactlyLikeAFreshOne)
{
    const auto& param = GetParam();
    TapeDelayEngine used;
    TapeDelayEngine fresh;
    prepareWithSettings (used, param.mode, param.heads);
    prepareWithSettings (fresh, param.mode, param.heads);

    // Three seconds with echoes circulating, then the reset.
    run (used, music (int (3.0 * kSampleRate) / kBlock * kBlock, 1u));
    used.rewind();

    expectSoundsAsFresh (used, fresh, 2u);
}

const auto kModeCases = ::testing::Values (ResetCase { "Tape", 0, 0 },
                                           ResetCase { "TapeThreeHeads", 0, 3 },
                                           ResetCase { "PingPong", 1, 0 },
                                           ResetCase { "Reverse", 2, 0 },
                                           ResetCase { "Octave", 3, 0 });
auto caseName (const ::testing::TestParamInfo<ResetCase>& caseInfo)
{
    return std::string (caseInfo.param.name);
}

INSTANTIATE_TEST_SUITE_P (Modes, EngineReset, kModeCases, caseName);

class EngineNonFinite : public ::testing::TestWithParam<ResetCase>
{
};

// A value that is no number on the loop is reported, in every mode: the
// tape machine's filters would otherwise keep it and that channel would fall
// silent for good with nothing non-finite coming out. After the rewind the
// processor then makes, the engine sounds exactly as a fresh one. The value
// is fed in here, past the processor's own input check; what the engine
// outputs meanwhile is the processor's to check, as it checks every sample.
TEST_P (EngineNonFinite, IsReportedAndARewindBringsBothChannelsBack)
{
    const auto& param = GetParam();
    TapeDelayEngine engine;
    prepareWithSettings (engine, param.mode, param.heads);

    auto poisoned = music (int (1.0 * kSampleRate) / kBlock * kBlock, 4u);
    poisoned.left[1000] = std::numeric_limits<float>::quiet_NaN();
    bool reported = false;
    for (int start = 0; start + kBlock <= int (poisoned.left.size()); start += kBlock)
    {
        float* channels[2] = { poisoned.left.data() + start, poisoned.right.data() + start };
        engine.process ({ channels, 2, kBlock, { 1.0f, 1.0f }, { 0.0f, 0.0f }, { 1.0f, 1.0f } });
        reported = reported || engine.foundNonFiniteTape();
    }
    EXPECT_TRUE (reported);

    engine.rewind();
    TapeDelayEngine fresh;
    prepareWithSettings (fresh, param.mode, param.heads);
    expectSoundsAsFresh (engine, fresh, 5u);
}

INSTANTIATE_TEST_SUITE_P (Modes, EngineNonFinite, kModeCases, caseName);

class EngineBuilds : public ::testing::TestWithParam<ResetCase>
{
};

double rms (const std::vector<float>& x)
{
    auto sum = 0.0;
    for (const auto v : x)
        sum += double (v) * double (v);
    return std::sqrt (sum / double (x.size()));
}

TEST_P (EngineBuilds, BaselineAndWideBuildsDifferOnlyByRounding)
{
    if (! instructions::processorRunsWideBuild())
        GTEST_SKIP() << "this processor does not run the AVX2/FMA build";
    const auto& param = GetParam();
    TapeDelayEngine baseline;
    TapeDelayEngine wide;
    prepareWithSettings (baseline, param.mode, param.heads, false);
    prepareWithSettings (wide, param.mode, param.heads, true);

    const auto input = music (int (3.0 * kSampleRate) / kBlock * kBlock, 3u);
    const auto fromBaseline = run (baseline, input);
    const auto fromWide = run (wide, input);

    if (param.mode == int (DelayMode::octave))
    {
        // The shifter picks its peaks, a choice that rounding can tip; after
        // that the two builds' octaves run in different phases, at the same
        // level.
        EXPECT_NEAR (rms (fromWide.left) / rms (fromBaseline.left), 1.0, 0.02);
        EXPECT_NEAR (rms (fromWide.right) / rms (fromBaseline.right), 1.0, 0.02);
        return;
    }
    auto largest = 0.0f;
    for (size_t i = 0; i < input.left.size(); ++i)
        largest = std::max ({ largest,
                              std::abs (fromBaseline.left[i] - fromWide.left[i]),
                              std::abs (fromBaseline.right[i] - fromWide.right[i]) });
    EXPECT_LT (largest, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Modes, EngineBuilds, kModeCases, caseName);
} // namespace
} // namespace larchmere
