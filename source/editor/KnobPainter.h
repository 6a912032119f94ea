#pragma once

// How a photographed knob is drawn, apart from how it behaves: the printing
// it takes patch by patch from the panel pictures (an alternate scale, the
// lit value by the pointer), its focus ring, and the cap turned to its value
// over two soft shadows, with a rim light and an unrotated highlight on top.
// The shadows and the rim light are drawn, not photographed, so that they
// stay put while the cap turns. FaceplateKnob paints with it.

#include "editor/FaceplateLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace larchmere
{
class KnobPainter
{
public:
    // `origin` is the panel point that lands on the graphics context's
    // (0, 0): the top-left corner of the knob's component.
    KnobPainter (const KnobSpec& spec, float assetScale, juce::Point<float> origin);

    // The areas of a panel picture (the alternate printing) that differ
    // from the photograph, each drawn back at its place.
    void paintPatches (juce::Graphics& g,
                       const juce::Image& panelPicture,
                       const std::vector<juce::Rectangle<float>>& patches) const;

    // The printed value in `labelBox`, lit, taken from the lit panel picture.
    void paintLitValue (juce::Graphics& g, const juce::Image& litPanel, juce::Rectangle<float> labelBox) const;

    void paintFocusRing (juce::Graphics& g) const;

    // Shadows, the cap turned to `fraction` of the travel, the rim light and
    // the highlight (when there is one).
    void paintCap (juce::Graphics& g, const juce::Image& cap, const juce::Image& light, float fraction) const;

private:
    void copyPanelArea (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> panelArea) const;
    void paintShadows (juce::Graphics& g) const;
    void paintRimLight (juce::Graphics& g) const;
    void paintCentred (juce::Graphics& g, const juce::Image& picture, float rotationRadians) const;

    float scale, hitRadius, assetScale;
    juce::Point<float> origin, centre; // centre relative to the origin
};

} // namespace larchmere
