/*
 * Lays out and paints the help overlay and closes it on a click or key. The frame is worked out
 * afresh from the panel's size each time it is asked for, so painting, layout and hit testing
 * agree without stored geometry. resized places the viewport inside the frame and sizes the help
 * text for it, which also builds the items that the text paints. mouseUp and keyPressed both end
 * in close, which hides the panel first and detaches it later.
 */
#include "presets/bar/PresetBarTipsPanel.h"

namespace larchmere::presets
{
namespace
{
// The frame keeps these margins to the panel's edges.
constexpr float kFrameLeft = 40.0f;
constexpr float kFrameTop = 30.0f;
// Both margins count both sides: 80 is 40 left and right, 60 is 30 top and bottom. Change them
// together with kFrameLeft and kFrameTop, or the frame is no longer centred.
constexpr int kHorizontalMargins = 80;
constexpr int kVerticalMargins = 60;
constexpr float kFrameCorner = 8.0f;
constexpr float kOutlineThickness = 1.4f;

constexpr float kTitleLeft = 70.0f;
constexpr float kTitleTop = 46.0f;
constexpr float kTitleHeight = 28.0f;
constexpr float kTitleInsets = 60.0f; // the title and the text keep 30 from each side of the frame
constexpr float kTitleFontHeight = 17.0f;
constexpr float kTitleKerning = 0.32f;
const juce::String kTitle ("HELP");

// Measured from the frame's width, not its right edge, in panel coordinates. A frame 600 wide
// spans 40 to 640; the cross then runs from 598 to 610 and the close zone from 590 to 618, both
// centred on 604.
constexpr float kCrossFromFrameWidth = 2.0f; // the cross's left end, from the frame's width
constexpr float kCrossTop = 54.0f;
constexpr float kCrossSize = 12.0f;
constexpr float kCrossThickness = 1.6f;
constexpr float kCloseZoneFromFrameWidth = 10.0f;
constexpr float kCloseZoneSize = 28.0f;

// The text lies below the title, 56 into the frame, and stops 22 short of
// the frame's bottom; the help text leaves 12 on its right for the scroll bar.
constexpr int kTextTop = 86;
constexpr int kTextTopInFrame = 56;
constexpr int kTextBottomGap = 22;
constexpr int kTextRightGap = 12;
} // namespace

// The typeface is copied into its member before the argument is moved into the help text; this
// relies on typeface being declared before helpText in the class.
PresetBar::TipsPanel::TipsPanel (std::vector<Tip> tipsToShow,
                                 std::vector<HelpSection> sections,
                                 juce::Typeface::Ptr faceplateTypeface)
    : typeface (faceplateTypeface)
    , helpText (std::move (tipsToShow), std::move (sections), std::move (faceplateTypeface))
{
    setTitle ("Help");
    setWantsKeyboardFocus (true);

    // Passing false leaves ownership with this panel: the help text is a member, and the viewport
    // must not delete it.
    viewport.setViewedComponent (&helpText, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (kScrollBarThickness);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (Palette::barLabel));
    addAndMakeVisible (viewport);
}

float PresetBar::TipsPanel::frameWidth() const
{
    // A panel narrower than the margins gives an empty frame rather than a negative size.
    return float (juce::jmax (0, getWidth() - kHorizontalMargins));
}

float PresetBar::TipsPanel::frameHeight() const
{
    return float (juce::jmax (0, getHeight() - kVerticalMargins));
}

juce::Rectangle<float> PresetBar::TipsPanel::getFrame() const
{
    return { kFrameLeft, kFrameTop, frameWidth(), frameHeight() };
}

juce::Rectangle<float> PresetBar::TipsPanel::getCloseZone() const
{
    return { frameWidth() - kCloseZoneFromFrameWidth, kTitleTop, kCloseZoneSize, kCloseZoneSize };
}

void PresetBar::TipsPanel::paint (juce::Graphics& g)
{
    const auto frame = getFrame();
    // A stroke is centred on its path, so the outline is drawn 0.7 further in on each side to keep
    // all 1.4 of it inside the frame.
    const auto inset = kOutlineThickness / 2.0f;

    g.fillAll (juce::Colours::black.withAlpha (kBackdropAlpha));

    g.setColour (juce::Colour (Palette::barBackground));
    g.fillRoundedRectangle (frame, kFrameCorner);
    g.setColour (juce::Colour (Palette::barLabel));
    g.drawRoundedRectangle ({ kFrameLeft + inset,
                              kFrameTop + inset,
                              juce::jmax (0.0f, frame.getWidth() - kOutlineThickness),
                              juce::jmax (0.0f, frame.getHeight() - kOutlineThickness) },
                            kFrameCorner,
                            kOutlineThickness);

    g.setFont (PresetBar::makeFont (typeface, kTitleFontHeight, kTitleKerning));
    g.setColour (juce::Colour (Palette::accent));
    g.drawText (kTitle,
                juce::Rectangle<float> (kTitleLeft,
                                        kTitleTop,
                                        juce::jmax (0.0f, frame.getWidth() - kTitleInsets),
                                        kTitleHeight),
                juce::Justification::centredLeft,
                true);

    const auto crossLeft = frame.getWidth() - kCrossFromFrameWidth;
    const auto crossBottom = kCrossTop + kCrossSize;
    g.drawLine (crossLeft, kCrossTop, crossLeft + kCrossSize, crossBottom, kCrossThickness);
    g.drawLine (crossLeft + kCrossSize, kCrossTop, crossLeft, crossBottom, kCrossThickness);
}

void PresetBar::TipsPanel::resized()
{
    const auto textWidth = juce::jmax (0, int (frameWidth()) - int (kTitleInsets));
    // A panel 500 high has a frame of 440, so the text gets 440 - 56 - 22 = 362 and ends at 448,
    // 22 above the frame's bottom at 470.
    const auto textHeight = juce::jmax (0, juce::jmax (0, int (frameHeight()) - kTextTopInFrame) - kTextBottomGap);
    viewport.setBounds (int (kTitleLeft), kTextTop, textWidth, textHeight);

    const auto helpWidth = juce::jmax (0, viewport.getWidth() - kTextRightGap);
    // The height depends on the width through word wrapping, so the width is settled first. Text
    // taller than the viewport is what makes it scroll.
    helpText.setSize (helpWidth, helpText.getHeightForWidth (helpWidth));
}

void PresetBar::TipsPanel::close()
{
    setVisible (false);
    // The safe pointer turns null if the panel is deleted before the message arrives. A second
    // close finds no parent by then and does nothing.
    juce::MessageManager::callAsync (
        [safePanel = SafePointer<TipsPanel> (this)]
        {
            if (safePanel != nullptr)
                if (auto* parent = safePanel->getParentComponent())
                    parent->removeChildComponent (safePanel.getComponent());
        });
}

void PresetBar::TipsPanel::mouseUp (const juce::MouseEvent& event)
{
    // The close zone lies inside the frame, so it needs its own test. The position is that of the
    // button's release.
    if (! getFrame().contains (event.position) || getCloseZone().contains (event.position))
        close();
}

bool PresetBar::TipsPanel::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Returning false lets the key travel on to the parent components.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || modifiers.isShiftDown() || modifiers.isCtrlDown() ||
        modifiers.isAltDown())
        return false;
    close();
    return true;
}
} // namespace larchmere::presets
