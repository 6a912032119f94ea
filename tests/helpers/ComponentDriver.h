#pragma once

// Drives a component off screen as the mouse, wheel and host would: builds
// the framework's mouse events for it, counts a parameter's change
// gestures, and paints a component into an image to look at its pixels.

#include "processor/LarchmereEffectsAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace larchmere::test
{
inline juce::MouseEvent mouseEvent (juce::Component& target,
                                    juce::Point<float> position,
                                    juce::Point<float> pressPosition,
                                    juce::ModifierKeys mods,
                                    bool dragged = false,
                                    int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &target,
                             &target,
                             now,
                             pressPosition,
                             now,
                             clicks,
                             dragged);
}

// One press, a drag through `path` (absolute positions) and the release.
struct MouseDriver
{
    explicit MouseDriver (juce::Component& component,
                          juce::ModifierKeys heldKeys = {},
                          juce::ModifierKeys mouseButton = juce::ModifierKeys::leftButtonModifier)
        : target (component), keys (heldKeys), button (mouseButton)
    {
    }

    juce::Component& target;
    juce::ModifierKeys keys; // Shift, Alt...
    juce::ModifierKeys button;

    void press (juce::Point<float> at)
    {
        pressedAt = at;
        moved = false;
        target.mouseDown (mouseEvent (target, at, at, held()));
    }

    void dragTo (juce::Point<float> at)
    {
        moved = moved || at != pressedAt;
        last = at;
        target.mouseDrag (mouseEvent (target, at, pressedAt, held(), moved));
    }

    void release() { target.mouseUp (mouseEvent (target, moved ? last : pressedAt, pressedAt, keys, moved)); }

    void click (juce::Point<float> at)
    {
        press (at);
        release();
    }

    juce::ModifierKeys held() const { return keys.withFlags (button.getRawFlags()); }

    juce::Point<float> pressedAt, last;
    bool moved = false;
};

inline juce::MouseWheelDetails wheelStep (float deltaY, float deltaX = 0.0f)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

// Counts the begin and end of a parameter's change gestures.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0;
    int ends = 0;
};

// The component and its children painted on a transparent image of its size.
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

inline float brightness (juce::Colour c)
{
    return (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue()) / 3.0f;
}
} // namespace larchmere::test
