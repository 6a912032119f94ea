/*
 * Paints one knob in its component's coordinates. Pictures are measured in pixels, assetScale of
 * them to a panel unit, so each image passes through a transform that divides by assetScale. Panel
 * patches and the lit value go through copyPanelArea, which also subtracts the component's origin;
 * the cap and its highlight go through paintCentred. The painter keeps geometry alone: pictures
 * arrive with each call, and paintCap fixes the order of the layers.
 */
#include "editor/KnobPainter.h"

#include "editor/KnobScale.h"

#include <cmath>

namespace larchmere
{
namespace
{
constexpr float kLitMargin = 2.0f; // the lit value is taken this far round its box

constexpr juce::uint32 kFocusRingColour = 0xFFFFC65A;
constexpr float kFocusRingDiameter = 2.11f; // in hit radii
constexpr float kFocusRingWidth = 0.06f;    // in hit radii
constexpr float kMinFocusRingWidth = 1.5f;

struct RadialShadow
{
    float dx, dy, core, outer, opacity; // offsets and radii in units of the knob's scale
};
// At scale 1 the cast shadow is solid to radius 29.6 and gone at 59.2. The contact shadow is
// tighter, darker and barely offset.
constexpr RadialShadow kCastShadow { 3.5f, 10.0f, 29.6f, 59.2f, 0.5f };
constexpr RadialShadow kContactShadow { 0.5f, 2.0f, 35.15f, 42.18f, 0.7f };
constexpr float kShadowShoulder = 0.45f; // where the shadow has faded to kShadowShoulderOpacity
constexpr float kShadowShoulderOpacity = 0.35f;

constexpr int kRimSegments = 18;
constexpr float kRimFromDegrees = -115.0f;
constexpr float kRimSpanDegrees = 140.0f;
constexpr float kRimBrightestDegrees = -45.0f; // light comes from the upper left
// Stretches the 70 degrees from the brightest point to either end of the arc into a quarter turn,
// so the cosine reaches zero exactly at both ends.
constexpr float kRimFalloff = 90.0f / 70.0f;
} // namespace

// The spec gives the centre in panel coordinates; it is stored relative to the component, so
// drawing code must not subtract the origin from it again.
KnobPainter::KnobPainter (const KnobSpec& spec, float pictureScale, juce::Point<float> componentOrigin)
    : scale (spec.scale)
    , hitRadius (spec.hitRadius)
    , assetScale (pictureScale)
    , origin (componentOrigin)
    , centre (spec.centre - componentOrigin)
{
}

void KnobPainter::copyPanelArea (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> panelArea) const
{
    // Rounding outward keeps partly covered edge pixels, and the intersection keeps the clip
    // inside the picture. An area wholly off the picture comes out empty and draws nothing.
    const auto source = (panelArea * assetScale).getSmallestIntegerContainer().getIntersection (picture.getBounds());
    if (source.isEmpty())
        return;
    // Picture pixel p lands on panel point p / assetScale.
    g.drawImageTransformed (
        picture.getClippedImage (source),
        juce::AffineTransform::scale (1.0f / assetScale)
            .translated (float (source.getX()) / assetScale - origin.x, float (source.getY()) / assetScale - origin.y));
}

void KnobPainter::paintPatches (juce::Graphics& g,
                                const juce::Image& panelPicture,
                                const std::vector<juce::Rectangle<float>>& patches) const
{
    for (const auto& patch : patches)
        copyPanelArea (g, panelPicture, patch);
}

void KnobPainter::paintLitValue (juce::Graphics& g, const juce::Image& litPanel, juce::Rectangle<float> labelBox) const
{
    copyPanelArea (g, litPanel, labelBox.expanded (kLitMargin));
}

void KnobPainter::paintFocusRing (juce::Graphics& g) const
{
    const auto diameter = kFocusRingDiameter * hitRadius;
    g.setColour (juce::Colour (kFocusRingColour));
    // The ring's radius is 1.055 hit radii, just outside the hit circle. Below a hit radius of 25
    // the minimum width takes over, since 0.06 x 25 = 1.5.
    g.drawEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre),
                   juce::jmax (kFocusRingWidth * hitRadius, kMinFocusRingWidth));
}

void KnobPainter::paintShadows (juce::Graphics& g) const
{
    const auto s = scale;
    for (const auto& shadow : { kCastShadow, kContactShadow })
    {
        const auto shadowCentre = centre.translated (shadow.dx * s, shadow.dy * s);
        const auto core = shadow.core * s;
        const auto outer = shadow.outer * s;
        const auto black = juce::Colours::black;
        juce::ColourGradient fill (black.withAlpha (shadow.opacity),
                                   shadowCentre,
                                   juce::Colours::transparentBlack,
                                   shadowCentre.translated (outer, 0.0f),
                                   true);
        // Stops are fractions of the outer radius. For the cast shadow the solid core ends at 0.5
        // and the shoulder sits at 0.725 with alpha 0.35 x 0.5 = 0.175, which gives a quick fall
        // and then a long soft tail.
        fill.addColour (core / outer, black.withAlpha (shadow.opacity));
        fill.addColour ((core + kShadowShoulder * (outer - core)) / outer,
                        black.withAlpha (kShadowShoulderOpacity * shadow.opacity));
        g.setGradientFill (fill);
        g.fillEllipse (juce::Rectangle<float> (2.0f * outer, 2.0f * outer).withCentre (shadowCentre));
    }
}

void KnobPainter::paintRimLight (juce::Graphics& g) const
{
    struct Arc
    {
        float radius, width, peak;
    };
    const auto s = scale;
    const Arc arcs[] = { { 44.0f * s - 0.6f, 1.0f, 0.14f }, { 36.1f * s, 1.3f * s, 0.24f } };
    const auto step = kRimSpanDegrees / float (kRimSegments);

    // Each arc is stroked as 18 short segments of about 7.8 degrees, each with one flat alpha,
    // because the brightness varies along the arc.
    for (const auto& arc : arcs)
        for (int i = 0; i < kRimSegments; ++i)
        {
            const auto from = kRimFromDegrees + step * float (i);
            // Brightness is sampled at the segment's middle. The first segment lies 66.1 degrees
            // from the brightest point, which becomes 85 degrees, so its squared cosine is under
            // 0.01; the two middle segments reach about 0.99.
            const auto shape =
                std::cos (juce::degreesToRadians ((from + step / 2.0f - kRimBrightestDegrees) * kRimFalloff));
            juce::Path segment;
            segment.addCentredArc (centre.x,
                                   centre.y,
                                   arc.radius,
                                   arc.radius,
                                   0.0f,
                                   juce::degreesToRadians (from),
                                   juce::degreesToRadians (from + step),
                                   true);
            g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, arc.peak * shape * shape)));
            g.strokePath (segment, juce::PathStrokeType (arc.width));
        }
}

void KnobPainter::paintCentred (juce::Graphics& g, const juce::Image& picture, float rotationRadians) const
{
    // The order matters: the picture's middle moves to (0, 0) first, so that scaling and turning
    // happen about it, and only then does it go to the knob's centre.
    g.drawImageTransformed (
        picture,
        juce::AffineTransform::translation (-0.5f * float (picture.getWidth()), -0.5f * float (picture.getHeight()))
            .scaled (scale / assetScale)
            .rotated (rotationRadians)
            .translated (centre));
}

void KnobPainter::paintCap (juce::Graphics& g, const juce::Image& cap, const juce::Image& light, float fraction) const
{
    paintShadows (g);
    g.setOpacity (1.0f);
    paintCentred (g, cap, juce::degreesToRadians (KnobScale::degreesAt (fraction)));
    paintRimLight (g);
    // Images are drawn at the current fill's opacity, and the rim light ends on an almost
    // transparent white. Without this reset the highlight would all but vanish.
    g.setOpacity (1.0f);
    if (light.isValid())
        paintCentred (g, light, 0.0f);
}

} // namespace larchmere
