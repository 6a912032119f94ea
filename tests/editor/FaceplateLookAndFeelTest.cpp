// The faceplate look and feel: the value popups above the knobs in the
// faceplate's typeface and colours.

#include "editor/FaceplateLookAndFeel.h"

#include <gtest/gtest.h>

TEST (FaceplateLookAndFeel, ValuePopupUsesTheFaceplateTypefaceAboveTheKnob)
{
    // Declared first so that it is destroyed last: the look and feel and the slider below need
    // JUCE's GUI set up for their whole lives.
    juce::ScopedJuceInitialiser_GUI gui;
    larchmere::FaceplateLookAndFeel lookAndFeel (larchmere::FaceplateLookAndFeel::createEmbeddedTypeface());
    juce::Slider knob;

    const auto font = lookAndFeel.getSliderPopupFont (knob);
    EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    EXPECT_EQ (font.getTypefaceName(), "Archivo Narrow");
    EXPECT_EQ (lookAndFeel.getSliderPopupPlacement (knob), juce::BubbleComponent::above);
}

TEST (FaceplateLookAndFeel, SetsOnlyThePopupAndTooltipColours)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // A null typeface is allowed here: colours do not depend on it, and the last check covers the
    // font that is used in its place.
    larchmere::FaceplateLookAndFeel lookAndFeel (nullptr);
    // An untouched V4 look and feel gives the reference values, so the loop below compares against
    // JUCE's own defaults instead of hard-coded colours.
    const juce::LookAndFeel_V4 plain;

    // The leading F0 is alpha, 240 of 255, so the popup is slightly see-through.
    EXPECT_EQ (lookAndFeel.findColour (juce::BubbleComponent::backgroundColourId), juce::Colour (0xF01C262E));
    EXPECT_EQ (lookAndFeel.findColour (juce::BubbleComponent::outlineColourId), juce::Colour (0xFFEBA73A));
    EXPECT_EQ (lookAndFeel.findColour (juce::TooltipWindow::textColourId), juce::Colour (0xFFFFD48A));

    for (const int id : std::initializer_list<int> { juce::TooltipWindow::backgroundColourId,
                                                     juce::Slider::thumbColourId,
                                                     juce::PopupMenu::backgroundColourId })
        EXPECT_EQ (lookAndFeel.findColour (id), plain.findColour (id));

    // Without the typeface the popup still gets a font of the right height.
    juce::Slider knob;
    EXPECT_FLOAT_EQ (lookAndFeel.getSliderPopupFont (knob).getHeight(), 15.0f);
}
