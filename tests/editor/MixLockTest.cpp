// The MIX padlock: clicks lock and unlock MIX in the preset manager, and the
// padlock shows which.

#include "editor/MixLock.h"
#include "editor/FaceplateLayout.h"
#include "helpers/ComponentDriver.h"
#include "helpers/JuceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using larchmere::MixLock;
using namespace larchmere::test;

struct LockRig
{
    // By the placement rule the x range is 1149.57 to 1167.57 and the y range 560.78 to 580.78.
    // Rounding outward gives 1149 to 1168 and 560 to 581, hence a component of 19 × 21.
    LockRig() { lock.setBounds (MixLock::placeBeside ({ 1127.73f, 565.19f, 17.84f, 11.18f })); }

    // Asks the preset, not the padlock, so a click counts only if it reached the preset manager.
    bool locked() const { return processor->presetManager.getCurrentPreset().isLocked ("delayMix"); }
    int presetIndex (const char* name) const
    {
        // Factory presets are applied by index, so tests look the index up by name; -1 means no
        // such preset.
        const auto& presets = processor->presetManager.getFactoryPresets();
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].name == name)
                return int (i);
        return -1;
    }

    // Must stay above the padlock, which is constructed from this processor's current preset and
    // is destroyed before it.
    std::unique_ptr<LarchmereEffectsAudioProcessor> processor = makeProcessor();
    MixLock lock { processor->presetManager.getCurrentPreset(), "delayMix" };
};

TEST (MixLock, SitsBesideTheLastPrintedValueOfMix)
{
    // Left = right edge + 4, top = centre - 10, 18 × 20, rounded outward.
    const auto layout = larchmere::parseFaceplateLayout (larchmere::embeddedFaceplateLayoutText());
    for (const auto& knob : layout.knobs)
    {
        if (knob.param == "delayMix")
        {
            EXPECT_EQ (MixLock::placeBeside (knob.labels.back()), juce::Rectangle<int> (1145, 560, 19, 21));
        }
    }
}

void expectColour (juce::Colour seen, juce::uint32 expected)
{
    // The small tolerances absorb 8-bit rounding, which grows for translucent pixels because JUCE
    // stores them premultiplied by alpha.
    const auto want = juce::Colour (expected);
    EXPECT_NEAR (seen.getAlpha(), want.getAlpha(), 1);
    EXPECT_NEAR (seen.getRed(), want.getRed(), 2);
    EXPECT_NEAR (seen.getGreen(), want.getGreen(), 2);
    EXPECT_NEAR (seen.getBlue(), want.getBlue(), 2);
}

TEST (MixLock, AClickLocksMixAgainstPresetsAndAnotherUnlocksIt)
{
    LockRig rig;
    const auto slapback = rig.presetIndex ("Slapback"); // sets MIX to 30 %
    // Stops here on -1, which must not reach applyFactory as an index.
    ASSERT_GE (slapback, 0);
    EXPECT_EQ (rig.lock.getTooltip(), "Lock MIX between presets");
    EXPECT_EQ (rig.lock.getTitle(), "Lock MIX");

    MouseDriver mouse (rig.lock);
    mouse.click ({ 9.0f, 12.0f });
    EXPECT_TRUE (rig.locked());
    // Any value other than the preset's 30 would do: it makes an overwritten MIX distinguishable
    // from a kept one.
    setPlainValue (*rig.processor, "delayMix", 100.0f);
    rig.processor->presetManager.applyFactory (slapback);
    EXPECT_FLOAT_EQ (plainValue (*rig.processor, "delayMix"), 100.0f);

    mouse.click ({ 9.0f, 12.0f });
    EXPECT_FALSE (rig.locked());
    // The same preset now does change MIX, which proves that the lock, and not the preset's
    // contents, kept the 100 above.
    rig.processor->presetManager.applyFactory (slapback);
    EXPECT_FLOAT_EQ (plainValue (*rig.processor, "delayMix"), 30.0f);
}

TEST (MixLock, APressDraggedOffChangesNothing)
{
    LockRig rig;
    MouseDriver mouse (rig.lock);
    mouse.press ({ 9.0f, 12.0f });
    // Well outside the 19 × 21 padlock, so the release does not count as a click.
    mouse.dragTo ({ 60.0f, 40.0f });
    mouse.release();
    EXPECT_FALSE (rig.locked());
}

TEST (MixLock, ShowsAClosedCreamPadlockWhenLockedAndAnOpenAmberOneWhenNot)
{
    LockRig rig; // 19 × 21: body from (4, 10.75), 11 × 8.5
    // The exact centre is (4 + 5.5, 10.75 + 4.25) = (9.5, 15), which falls in pixel (9, 15).
    const auto bodyCentre = juce::Point<int> (9, 15);
    const auto rightLeg = juce::Point<int> (13, 9); // the shackle's right leg, down in the body only when locked

    const auto open = render (rig.lock);
    expectColour (open.getPixelAt (bodyCentre.x, bodyCentre.y), 0xB2EBA73A);
    EXPECT_EQ (open.getPixelAt (rightLeg.x, rightLeg.y).getAlpha(), 0);

    // Set through the preset rather than by a click, so the drawing has to follow the preset's own
    // state.
    rig.processor->presetManager.getCurrentPreset().setLocked ("delayMix", true);
    const auto closed = render (rig.lock);
    expectColour (closed.getPixelAt (bodyCentre.x, bodyCentre.y), 0xFFFFF3CF);
    EXPECT_GT (closed.getPixelAt (rightLeg.x, rightLeg.y).getAlpha(), 100);
}
} // namespace
