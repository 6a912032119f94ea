#pragma once

// The panel pictures: the photographed faceplate with its printing, the
// printed values lit from behind, and the alternate printing around TIME.

#include "FaceplateDesign.h"

namespace larchmere::art
{
class PanelArt
{
public:
    PanelArt (const FaceplateDesign& design, juce::Typeface::Ptr typeface);

    juce::Image renderPanel() const;
    juce::Image renderLit (bool alternate) const;

    // The panel as it reads with TIME's alternate printing, kept only inside
    // the alternate's patches (transparent elsewhere), so a patch copied over
    // the panel replaces the main printing seamlessly.
    juce::Image renderAlternatePanel() const;

private:
    juce::Image renderMetal() const;
    void paintPanel (juce::Graphics& g, bool alternate) const;
    void paintPrinting (juce::Graphics& g, bool alternate) const;
    void paintScale (juce::Graphics& g, const Scale& scale) const;
    void paintText (juce::Graphics& g, const PrintedText& text, juce::Colour colour) const;
    void paintSection (juce::Graphics& g, const SectionDesign& section) const;
    void paintKnobSeat (juce::Graphics& g, const KnobDesign& knob) const;
    void paintScrew (juce::Graphics& g, juce::Point<float> centre, float turn) const;
    void paintBrand (juce::Graphics& g) const;
    void paintLitText (juce::Image& target, const PrintedText& text) const;

    const FaceplateDesign& design;
    juce::Typeface::Ptr typeface;
    juce::Image metal;
};

} // namespace larchmere::art
