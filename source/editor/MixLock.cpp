/*
 * Draws the padlock and flips its lock on a click. The state is read from the current preset at
 * each paint and click and is not copied here, so a lock changed elsewhere shows at the next
 * repaint.
 */
#include "editor/MixLock.h"

namespace larchmere
{
namespace
{
constexpr float kBodyWidth = 11.0f;
constexpr float kBodyHeight = 8.5f;
constexpr float kBodyBottomMargin = 6.0f;
constexpr float kBodyCorner = 1.5f;
constexpr float kShackleWidth = 1.5f;
constexpr float kShackleInset = 2.0f; // the left leg's distance from the body's left edge
// The legs stand 11 / 2 - 2 = 3.5 from the centre, so this arc meets them to within 0.1.
constexpr float kShackleRadius = 3.4f;
constexpr float kLockedLegHeight = 3.0f;   // the shackle sits down in the body
constexpr float kUnlockedLegHeight = 6.0f; // raised, with its right leg free
} // namespace

// Holds the preset by reference, so it must outlive the padlock.
MixLock::MixLock (presets::CurrentPreset& current, juce::String id)
    : currentPreset (current), parameterID (std::move (id))
{
    setTitle ("Lock MIX");
    setTooltip ("Lock MIX between presets");
    setMouseClickGrabsKeyboardFocus (false);
}

juce::Rectangle<int> MixLock::placeBeside (juce::Rectangle<float> lastLabel)
{
    const auto left = lastLabel.getRight() + kGap;
    const auto top = lastLabel.getCentreY() - kHeight / 2.0f;
    // Rounding outward can add a pixel: a label ending at 100.5 gives 104.5 to 122.5, hence 104 to
    // 123. paint() centres the body in whatever width results.
    return juce::Rectangle<float> (left, top, kWidth, kHeight).getSmallestIntegerContainer();
}

bool MixLock::isLocked() const
{
    return currentPreset.isLocked (parameterID);
}

void MixLock::mouseUp (const juce::MouseEvent& e)
{
    // A release that ends a drag leaves the lock as it was.
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    currentPreset.setLocked (parameterID, ! isLocked());
    repaint();
}

void MixLock::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void MixLock::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void MixLock::paint (juce::Graphics& g)
{
    const auto locked = isLocked();
    // Locked wins over hover, so the mouse changes the colour only while unlocked.
    const auto colour = locked ? kLockedColour : (isMouseOver() ? kUnlockedHoverColour : kUnlockedColour);
    g.setColour (juce::Colour (colour));

    const auto bx = float (getWidth()) / 2.0f - kBodyWidth / 2.0f;
    // At 18 x 20 the body's corner is at (3.5, 9.75).
    const auto by = float (getHeight()) - kBodyBottomMargin - kBodyHeight / 2.0f;
    g.fillRoundedRectangle (bx, by, kBodyWidth, kBodyHeight, kBodyCorner);

    const auto legTop = by - (locked ? kLockedLegHeight : kUnlockedLegHeight);
    const auto arcCentreX = bx + kBodyWidth / 2.0f;
    juce::Path shackle;
    shackle.startNewSubPath (bx + kShackleInset, by);
    shackle.lineTo (bx + kShackleInset, legTop);
    // Angles run clockwise from the top, so this goes from the left leg over to the right; the
    // path joins leg and arc by a line.
    shackle.addCentredArc (arcCentreX,
                           legTop,
                           kShackleRadius,
                           kShackleRadius,
                           0.0f,
                           -juce::MathConstants<float>::halfPi,
                           juce::MathConstants<float>::halfPi);
    // Unlocked, the path ends at the arc's right end, above the body.
    if (locked)
        shackle.lineTo (bx + kBodyWidth - kShackleInset, by);
    g.strokePath (shackle, juce::PathStrokeType (kShackleWidth));
}

} // namespace larchmere
