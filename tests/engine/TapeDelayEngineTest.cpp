// The engine's reset forgets the tape instead of zeroing it. Whatever was
// played before, a reset engine must then sound exactly, bit for bit, like
// one that has just been prepared, in every mode: nothing of the old tape,
// the reverse recordings, the octave shifters or the diffusers may come back
// as the new echoes reach the old material's boundary.

#include "engine/echo/TapeDelayEngine.h"

#include <gtest/gtest.h>

#include <cmath>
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
        const auto tone = float (0.4 * std::exp (-4.0 * t) * std::sin (2.0 * 3.14159265358979 * 330.0 * t));
        signal.left[(size_t)i] = tone + noise;
        signal.right[(size_t)i] = 0.5f * tone - noise;
    }
    return signal;
}

void prepareWithSettings (TapeDelayEngine& engine, int mode, int heads)
{
    engine.setRequestedMode (mode);
    engine.setHeads (heads);
    engine.setTargetDelaySamples (0.25 * kSampleRate);
    engine.setFeedbackTarget (0.7f);
    engine.setWidthTarget (0.5f);
    engine.setToneTarget (0.8f);
    engine.prepare ({ kSampleRate });
    engine.skipRampsToTargets();
}

Stereo run (TapeDelayEngine& engine, Stereo signal)
{
    const auto numSamples = int (signal.left.size());
    for (int start = 0; start + kBlock <= numSamples; start += kBlock)
    {
        float* channels[2] = { signal.left.data() + start, signal.right.data() + start };
        engine.process (channels, 2, kBlock, { 1.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 1.0f });
    }
    return signal;
}

struct ResetCase
{
    const char* name;
    int mode;
    int heads;
};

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

    // Long enough for the heads, the reverse grains (twice the delay back)
    // and the octave shifter's lead to reach past where the old tape ended.
    const auto after = music (int (1.5 * kSampleRate) / kBlock * kBlock, 2u);
    const auto fromUsed = run (used, after);
    const auto fromFresh = run (fresh, after);
    for (size_t i = 0; i < after.left.size(); ++i)
    {
        ASSERT_EQ (fromUsed.left[i], fromFresh.left[i]) << "left, sample " << i;
        ASSERT_EQ (fromUsed.right[i], fromFresh.right[i]) << "right, sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Modes,
                          EngineReset,
                          ::testing::Values (ResetCase { "Tape", 0, 0 },
                                             ResetCase { "TapeThreeHeads", 0, 3 },
                                             ResetCase { "PingPong", 1, 0 },
                                             ResetCase { "Reverse", 2, 0 },
                                             ResetCase { "Octave", 3, 0 }),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });
} // namespace
} // namespace larchmere
