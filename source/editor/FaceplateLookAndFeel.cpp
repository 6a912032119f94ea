// Only the colours and popup decisions the faceplate needs are changed; every
// other colour and drawing stays the framework's V4 look, so components the
// editor does not style itself still look coherent.

#include "editor/FaceplateLookAndFeel.h"

#if LARCHMERE_HAS_RESOURCES
#include "BinaryData.h"
#endif

namespace larchmere
{
FaceplateLookAndFeel::FaceplateLookAndFeel (juce::Typeface::Ptr faceplateTypeface)
    : typeface (std::move (faceplateTypeface))
{
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (kBubbleBackground));
    setColour (juce::BubbleComponent::outlineColourId, juce::Colour (kBubbleOutline));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (kTooltipText));
}

juce::Font FaceplateLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    // Without the embedded typeface the popup falls back to the default sans.
    auto options = typeface != nullptr ? juce::FontOptions (typeface) : juce::FontOptions();
    return juce::Font (options.withHeight (kPopupFontHeight));
}

int FaceplateLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    return juce::BubbleComponent::above;
}

juce::Typeface::Ptr FaceplateLookAndFeel::createEmbeddedTypeface()
{
#if LARCHMERE_HAS_RESOURCES
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource ("ArchivoNarrowBold_ttf", size))
        return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
#endif
    return nullptr;
}

} // namespace larchmere
