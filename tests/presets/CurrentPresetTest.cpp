// The current preset's modified flag and the parameter locks.

#include "helpers/PluginStateHelpers.h"

#include <gtest/gtest.h>

using namespace larchmere;

namespace
{
// The members initialise in the order they are declared, so the processor has to come before the
// two references taken from it. The fixture is rebuilt for each test, so locks and parameter moves
// do not carry over.
class CurrentPresetTest : public ::testing::Test
{
protected:
    std::unique_ptr<LarchmereEffectsAudioProcessor> processor = test::makeProcessor();
    presets::PresetManager& manager = processor->presetManager;
    presets::CurrentPreset& current = manager.getCurrentPreset();

    void set (const char* id, float plain) { test::setPlainValue (*processor, id, plain); }
};
} // namespace

TEST_F (CurrentPresetTest, LocksAreCaseSensitiveAndCanBeRemoved)
{
    // Locking the same id twice must leave one entry: the snapshot is expected to hold 1 id, not
    // 2.
    current.setLocked ("delayMix", true);
    current.setLocked ("delayMix", true);
    EXPECT_TRUE (current.isLocked ("delayMix"));
    EXPECT_FALSE (current.isLocked ("delaymix"));
    EXPECT_EQ (current.getSnapshot().lockedIds.size(), 1);
    current.setLocked ("delayMix", false);
    EXPECT_FALSE (current.isLocked ("delayMix"));
}

TEST_F (CurrentPresetTest, ModifiedFollowsUserChangesButNotBypassOrLockedParameters)
{
    constexpr int kDubEcho = 4;
    manager.applyFactory (kDubEcho);

    // The preset's own feedback is 70, so 71 counts as modified and going back to 70 clears it
    // again. The flag follows a comparison with the preset's values and is not latched by the
    // first change.
    set ("delayFeedback", 71);
    EXPECT_TRUE (current.isModified());
    EXPECT_EQ (current.getUnmodifiedFactoryIndex(), -1);
    set ("delayFeedback", 70);
    EXPECT_FALSE (current.isModified());
    EXPECT_EQ (current.getUnmodifiedFactoryIndex(), kDubEcho);

    set ("masterBypass", 1);
    EXPECT_FALSE (current.isModified());

    current.setLocked ("delayWidth", true);
    set ("delayWidth", 10);
    EXPECT_FALSE (current.isModified());

    // Without a current preset there is nothing to have modified.
    current.clear();
    set ("delayFeedback", 20);
    EXPECT_FALSE (current.isModified());
}

TEST_F (CurrentPresetTest, ModifiedToleranceIsOneTenThousandthOfTheNormalisedRange)
{
    auto& lowCut = test::parameter (*processor, "delayLowCut");
    const auto start = lowCut.getValue();
    // Both offsets start from the same value, so they do not add up: 0.00005 is half the tolerance
    // of 0.0001 and 0.0002 is twice it.
    lowCut.setValueNotifyingHost (start + 0.00005f);
    EXPECT_FALSE (current.isModified());
    lowCut.setValueNotifyingHost (start + 0.0002f);
    EXPECT_TRUE (current.isModified());
}
