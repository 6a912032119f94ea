#include "editor/PrintedLegend.h"

namespace larchmere
{
PrintedLegend::PrintedLegend (juce::String legendText, juce::Typeface::Ptr legendTypeface)
    : text (std::move (legendText)), typeface (std::move (legendTypeface))
{
    setInterceptsMouseClicks (false, false);
}

void PrintedLegend::paint (juce::Graphics& g)
{
    // Without the embedded typeface the legend falls back to the default sans.
    const auto options = typeface != nullptr ? juce::FontOptions (typeface) : juce::FontOptions();
    g.setColour (juce::Colour (kInkColour));
    g.setFont (juce::Font (options.withPointHeight (kPointHeight).withKerningFactor (kKerning)));
    g.drawText (text, getLocalBounds().toFloat(), juce::Justification::centredLeft, false);
}

} // namespace larchmere
