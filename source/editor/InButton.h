#pragma once

// The illuminated IN button: a square key in a light bezel whose blue lamp
// glows while the echo is in. The lamp follows the editor's power fade
// (brightness), so it dims with the effect rather than snapping off.

#include <juce_gui_basics/juce_gui_basics.h>

namespace larchmere
{
class InButton : public juce::ToggleButton
{
public:
    static constexpr float kHitMargin = 3.0f; // a press this far outside the key still counts
    static constexpr float kDesignSize = 40.0f;

    // rect: the visible key relative to the component's bounds.
    explicit InButton (juce::Rectangle<float> rect);

    void setBrightness (float level);
    float getBrightness() const noexcept { return brightness; }

    bool hitTest (int x, int y) override;
    bool keyPressed (const juce::KeyPress& key) override;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void paintInnerShadow (juce::Graphics& g, juce::Rectangle<float> inner, float k) const;
    void paintLamp (juce::Graphics& g, juce::Rectangle<float> inner, float k, float lit) const;

    juce::Rectangle<float> rect;
    float brightness = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InButton)
};

} // namespace larchmere
