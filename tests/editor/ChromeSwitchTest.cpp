// The lever switch on the POWER parameter, driven off screen: flicks, clicks,
// keys, its hit area and its animation.

#include "editor/ChromeSwitch.h"
#include "helpers/ComponentDriver.h"
#include "helpers/JuceTestSupport.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
using larchmere::ChromeSwitch;
using namespace larchmere::test;

juce::Image verticalStrip()
{
    return juce::ImageCache::getFromMemory (BinaryData::toggle_vertical_png, BinaryData::toggle_vertical_pngSize);
}

// POWER as the editor builds it: the slot {36 × 56} with a 40-pixel margin.
struct SwitchRig
{
    SwitchRig()
    {
        lever.setBounds (0, 0, 116, 136);
        lever.jumpToToggleState();
    }

    bool bypassed() { return plainValue (*processor, "masterBypass") >= 0.5f; }
    juce::Point<float> slotCentre() const { return { 58.0f, 68.0f }; }

    std::unique_ptr<LarchmereEffectsAudioProcessor> processor = makeProcessor();
    ChromeSwitch lever { { 40.0f, 40.0f, 36.0f, 56.0f }, verticalStrip() };
    juce::ButtonParameterAttachment attachment { parameter (*processor, "masterBypass"), lever };
};

TEST (ChromeSwitch, AFlickTakesEffectFrom4PixelsAndItsReleaseDoesNotUndoIt)
{
    struct Case
    {
        float dy;
        bool bypassedAfterDrag;
    };
    const Case cases[] = { { 3.0f, false }, { 3.4f, false }, { 4.0f, true }, { 30.0f, true }, { -4.0f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dy);
        SwitchRig rig;
        GestureCounter gestures (parameter (*rig.processor, "masterBypass"));
        MouseDriver mouse (rig.lever);
        mouse.press (rig.slotCentre());
        mouse.dragTo (rig.slotCentre().translated (0.0f, c.dy));
        EXPECT_EQ (rig.bypassed(), c.bypassedAfterDrag);
        mouse.release();
        // A press that moved less than 4 pixels is a click.
        const auto wasClick = std::abs (juce::roundToInt (c.dy)) < 4;
        EXPECT_EQ (rig.bypassed(), wasClick ? true : c.bypassedAfterDrag);
        EXPECT_EQ (gestures.begins, gestures.ends);
    }

    // A flick up turns it off again.
    SwitchRig rig;
    rig.lever.setToggleState (true, juce::sendNotificationSync);
    MouseDriver mouse (rig.lever);
    mouse.press (rig.slotCentre());
    mouse.dragTo (rig.slotCentre().translated (0.0f, -4.0f));
    mouse.release();
    EXPECT_FALSE (rig.bypassed());
}

TEST (ChromeSwitch, ClicksAndKeysToggleIt)
{
    SwitchRig rig;
    MouseDriver mouse (rig.lever);
    mouse.click (rig.slotCentre());
    EXPECT_TRUE (rig.bypassed());
    mouse.click (rig.slotCentre());
    EXPECT_FALSE (rig.bypassed());

    // A release away from the lever is no click.
    mouse.press (rig.slotCentre());
    rig.lever.mouseUp (mouseEvent (rig.lever, { 2.0f, 2.0f }, rig.slotCentre(), {}));
    EXPECT_FALSE (rig.bypassed());

    // Space and Return click it as the framework's buttons do (asynchronously).
    for (const auto key : { juce::KeyPress::spaceKey, juce::KeyPress::returnKey })
    {
        const auto before = rig.bypassed();
        EXPECT_TRUE (rig.lever.keyPressed (juce::KeyPress (key)));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_NE (rig.bypassed(), before);
    }
}

TEST (ChromeSwitch, HitAreaReaches18PixelsAlongTheLeverAnd12Across)
{
    SwitchRig rig; // the slot covers pixels 40..75 across and 40..95 along
    struct Case
    {
        int x, y;
        bool hits;
    };
    const Case cases[] = { { 58, 22, true }, { 58, 21, false }, { 58, 113, true }, { 58, 114, false },
                           { 28, 68, true }, { 27, 68, false }, { 87, 68, true },  { 88, 68, false } };
    for (const auto& c : cases)
        EXPECT_EQ (rig.lever.hitTest (c.x, c.y), c.hits) << c.x << ", " << c.y;

    // A horizontal lever turns the margins round.
    ChromeSwitch horizontal ({ 40.0f, 40.0f, 56.0f, 36.0f }, verticalStrip());
    EXPECT_TRUE (horizontal.hitTest (22, 58));
    EXPECT_FALSE (horizontal.hitTest (58, 27));
}

TEST (ChromeSwitch, AnimatesAFlipOverEightTicksAndDrawsTheMatchingFrame)
{
    SwitchRig rig;
    const auto up = render (rig.lever);
    EXPECT_FLOAT_EQ (rig.lever.getPosition(), -1.0f);

    rig.processor->parameters.getParameter ("masterBypass")->setValueNotifyingHost (1.0f); // automation
    EXPECT_TRUE (rig.lever.getToggleState());
    EXPECT_FLOAT_EQ (rig.lever.getPosition(), -1.0f); // nothing jumps

    // 8 ms ticks of at most 0.25: at least 8 ticks, so no sooner than 56 ms.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (rig.lever.getPosition() < 1.0f && juce::Time::getMillisecondCounterHiRes() - start < 2000.0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_FLOAT_EQ (rig.lever.getPosition(), 1.0f);
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 56.0);

    // The first frame shows the lever up, the last down: the pictures differ
    // above the slot's centre, where only the raised lever is.
    const auto down = render (rig.lever);
    EXPECT_GT (up.getPixelAt (58, 45).getAlpha(), 0);
    EXPECT_NE (up.getPixelAt (58, 45), down.getPixelAt (58, 45));
}
} // namespace
