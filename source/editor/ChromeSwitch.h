#pragma once

// A photographed toggle lever (POWER, SYNC). The lever is drawn from a film
// strip of frames, up (off) through facing the viewer to down (on), and
// flips with a short animation. It can be clicked, or flicked by dragging
// along its travel; a flick takes effect as soon as it has moved 4 pixels,
// and the release that ends a flick does not count as a click.

#include <juce_gui_basics/juce_gui_basics.h>

namespace larchmere
{
class ChromeSwitch : public juce::ToggleButton, private juce::Timer
{
public:
    static constexpr int kTimerMilliseconds = 8;
    static constexpr float kStepPerTick = 0.25f; // a full flip takes 8 ticks
    static constexpr int kDragThreshold = 4;
    static constexpr float kReachAlong = 18.0f;  // hit area beyond the slot along the lever's travel
    static constexpr float kReachAcross = 12.0f; // and across it
    static constexpr float kFrameScale = 0.45f;
    static constexpr float kHeldOpacity = 0.9f;

    // slot: the lever's slot relative to the component's bounds; strip:
    // square frames side by side.
    ChromeSwitch (juce::Rectangle<float> slot, juce::Image strip);
    ~ChromeSwitch() override;

    // Puts the lever where the toggle state says, without animating.
    void jumpToToggleState();
    float getPosition() const noexcept { return position; }
    bool isHorizontal() const noexcept { return slot.getWidth() > slot.getHeight(); }

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    float target() const noexcept { return getToggleState() ? 1.0f : -1.0f; }
    void timerCallback() override;

    juce::Rectangle<float> slot;
    juce::Image strip;
    float position = -1.0f;
    bool dragged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChromeSwitch)
};

} // namespace larchmere
