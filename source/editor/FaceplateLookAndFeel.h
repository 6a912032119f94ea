#pragma once

// The faceplate's look and feel: the framework's V4 look with the panel's
// typeface and amber-on-slate value popups above the knobs. The faceplate
// controls draw their own pictures; this only reaches what they leave to the
// framework (value popups, tooltips).

#include "presets/bar/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace larchmere
{
class FaceplateLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 kBubbleBackground = 0xF01C262E;
    static constexpr juce::uint32 kBubbleOutline = Palette::accent;
    static constexpr juce::uint32 kTooltipText = 0xFFFFD48A;
    static constexpr float kPopupFontHeight = 15.0f;

    explicit FaceplateLookAndFeel (juce::Typeface::Ptr faceplateTypeface);

    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;

    juce::Typeface::Ptr getFaceplateTypeface() const { return typeface; }

    // The embedded faceplate typeface, or nullptr when the build has none.
    static juce::Typeface::Ptr createEmbeddedTypeface();

private:
    juce::Typeface::Ptr typeface;
};

} // namespace larchmere
