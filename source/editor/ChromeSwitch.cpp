// The lever keeps the framework button's toggle state, attachment and
// keyboard click; only the mouse is its own, because a button's click on
// release would undo a flick.

#include "editor/ChromeSwitch.h"

#include <cmath>

namespace larchmere
{
ChromeSwitch::ChromeSwitch (juce::Rectangle<float> slotInBounds, juce::Image stripPicture)
    : slot (slotInBounds), strip (std::move (stripPicture))
{
    // Tab still reaches the lever (a triggered click flips it), but a click
    // leaves the keyboard with whoever had it, the host's space bar included.
    setMouseClickGrabsKeyboardFocus (false);
    position = target();
    startTimer (kTimerMilliseconds);
}

ChromeSwitch::~ChromeSwitch()
{
    stopTimer();
}

void ChromeSwitch::jumpToToggleState()
{
    position = target();
    repaint();
}

bool ChromeSwitch::hitTest (int x, int y)
{
    const auto area =
        isHorizontal() ? slot.expanded (kReachAlong, kReachAcross) : slot.expanded (kReachAcross, kReachAlong);
    return area.contains (float (x), float (y));
}

void ChromeSwitch::mouseDown (const juce::MouseEvent&)
{
    // The base class is not called from the mouse handlers, so its click on release never runs.
    dragged = false;
    setState (buttonDown);
}

void ChromeSwitch::mouseDrag (const juce::MouseEvent& e)
{
    // Measured from the press, not from the last event, so one drag can flip the lever both ways:
    // 6 pixels down turns it on, and coming back to 5 above the press turns it off.
    const auto offset = e.position - e.mouseDownPosition;
    const auto along = juce::roundToInt (isHorizontal() ? offset.x : offset.y);
    if (std::abs (along) < kDragThreshold)
        return;

    // Down (vertical) or right (horizontal) turns it on.
    dragged = true;
    // Notifies only on a real change, not on every further drag event.
    if (getToggleState() != (along > 0))
        setToggleState (along > 0, juce::sendNotificationSync);
}

void ChromeSwitch::mouseUp (const juce::MouseEvent& e)
{
    const auto over = getLocalBounds().contains (e.getPosition()) && hitTest (e.x, e.y);
    if (! dragged && over)
        setToggleState (! getToggleState(), juce::sendNotificationSync);
    dragged = false;
    setState (buttonNormal);
}

bool ChromeSwitch::keyPressed (const juce::KeyPress& key)
{
    if (isEnabled() && key.isKeyCode (juce::KeyPress::spaceKey))
    {
        triggerClick();
        return true;
    }
    return juce::ToggleButton::keyPressed (key);
}

void ChromeSwitch::timerCallback()
{
    const auto goal = target();
    if (juce::exactlyEqual (position, goal))
        return;
    // Going from -1 to 1 takes steps of 0.25. The last step is cut to the remaining distance, so
    // the lever settles on the goal and the exact comparison above ends the repaints.
    position += juce::jlimit (-kStepPerTick, kStepPerTick, goal - position);
    repaint();
}

void ChromeSwitch::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto frameSize = strip.getHeight();
    if (! strip.isValid() || frameSize <= 0)
        return;

    const auto frames = strip.getWidth() / frameSize;
    const auto last = frames < 2 ? 0 : frames - 1;
    // Maps -1..1 onto the frame numbers: with 9 frames, position 0 shows frame 4, halfway through
    // the flip.
    const auto frame = juce::jlimit (0, last, juce::roundToInt ((position + 1.0f) / 2.0f * float (last)));
    const auto size = float (frameSize) * kFrameScale;
    const auto topLeft = juce::Rectangle<float> (size, size).withCentre (slot.getCentre()).getTopLeft();

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (down ? kHeldOpacity : 1.0f);
    g.drawImageTransformed (strip.getClippedImage ({ frame * frameSize, 0, frameSize, frameSize }),
                            juce::AffineTransform::scale (kFrameScale).translated (topLeft));
}

} // namespace larchmere
