// The IN button: where a press reaches it, and its lamp.

#include "editor/InButton.h"
#include "helpers/ComponentDriver.h"
#include "helpers/JuceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using larchmere::InButton;
using namespace larchmere::test;

// IN as the editor builds it: the 40-pixel key with a 26-pixel margin, on a
// stretch of panel at (50, 50).
struct ButtonRig
{
    ButtonRig()
    {
        panel.setBounds (0, 0, 200, 200);
        panel.setVisible (true);
        button.setBounds (50, 50, 92, 92);
        panel.addAndMakeVisible (button);
    }

    std::unique_ptr<LarchmereEffectsAudioProcessor> processor = makeProcessor();
    juce::Component panel;
    InButton button { { 26.0f, 26.0f, 40.0f, 40.0f } };
    juce::ButtonParameterAttachment attachment { parameter (*processor, "delayOn"), button };
};

TEST (InButton, APressUpTo3PixelsOutsideTheKeyReachesIt)
{
    struct Case
    {
        float x, y;
        bool reaches;
    };
    // The key covers pixels 76..115 on the panel.
    const Case cases[] = { { 96.0f, 96.0f, true },  { 73.0f, 96.0f, true },   { 72.0f, 96.0f, false },
                           { 118.0f, 96.0f, true }, { 119.0f, 96.0f, false }, { 96.0f, 73.0f, true },
                           { 96.0f, 72.0f, false }, { 55.0f, 55.0f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        ButtonRig rig;
        const auto wasOn = plainValue (*rig.processor, "delayOn") >= 0.5f;

        // The panel hands the press to the button only when its hit test
        // takes it; the click itself is the framework button's own.
        if (rig.panel.getComponentAt (juce::Point<float> (c.x, c.y)) == &rig.button)
            rig.button.triggerClick();
        // The click is delivered through the message loop: a press that
        // reaches the button is waited for, one that does not gets a turn.
        const auto toggled = [&] { return (plainValue (*rig.processor, "delayOn") >= 0.5f) != wasOn; };
        if (c.reaches)
            larchmere::test::runMessageLoopUntil (toggled);
        else
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

        EXPECT_EQ (toggled(), c.reaches);
    }
}

TEST (InButton, TheLampGlowsOnlyWhileOnAndAtTheEditorsBrightness)
{
    struct Case
    {
        const char* what;
        bool on;
        float brightness;
        bool lit;
    };
    const Case cases[] = {
        { "on", true, 1.0f, true },
        { "off", false, 1.0f, false },
        { "on while the power fades out", true, 0.0f, false },
    };
    const auto litCentre = [] (const juce::Image& image) { return brightness (image.getPixelAt (46, 42)); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ButtonRig rig;
        rig.button.setToggleState (c.on, juce::sendNotificationSync);
        rig.button.setBrightness (c.brightness);
        const auto image = render (rig.button);
        if (c.lit)
            EXPECT_GT (litCentre (image), 0.8f); // the white-blue centre of the lamp
        else
            EXPECT_LT (litCentre (image), 0.3f); // the dark slate face
        // The bezel is there either way.
        EXPECT_GT (brightness (image.getPixelAt (27, 46)), 0.6f);
    }
}

TEST (InButton, SpaceAndReturnToggleIt)
{
    ButtonRig rig;
    for (const auto key : { juce::KeyPress::spaceKey, juce::KeyPress::returnKey })
    {
        const auto wasOn = plainValue (*rig.processor, "delayOn") >= 0.5f;
        EXPECT_TRUE (rig.button.keyPressed (juce::KeyPress (key)));
        EXPECT_TRUE (larchmere::test::runMessageLoopUntil (
            [&] { return (plainValue (*rig.processor, "delayOn") >= 0.5f) != wasOn; }));
    }
}
} // namespace
