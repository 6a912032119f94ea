#pragma once

// A line of text printed on the panel (the serial legend) in the faceplate's
// typeface. It is print, not a control: the mouse passes through it.

#include "presets/bar/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace larchmere
{
class PrintedLegend : public juce::Component
{
public:
    static constexpr juce::uint32 kInkColour = Palette::printedInk;
    static constexpr float kPointHeight = 12.0f;
    static constexpr float kKerning = 0.28f;

    PrintedLegend (juce::String text, juce::Typeface::Ptr typeface);

    const juce::String& getText() const noexcept { return text; }
    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    juce::Typeface::Ptr typeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrintedLegend)
};

} // namespace larchmere
