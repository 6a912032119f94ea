// The lever is modelled as a tapered chrome shaft with a flat round end,
// pivoting in a threaded bushing held by a hex nut. Each frame projects it
// for its tilt; the end disc grows a little as it comes towards the viewer.
// Chrome is faked with banded gradients across the shaft, as a photograph of
// polished metal shows mostly reflected surroundings.

#include "ToggleArt.h"

#include <cmath>

namespace larchmere::art
{
namespace
{
constexpr float kMaxTiltDegrees = 55.0f;
constexpr float kLeverLength = 72.0f;
constexpr float kShaftBaseHalfWidth = 7.0f;
constexpr float kShaftTipHalfWidth = 10.0f;
constexpr float kEndRadius = 12.5f;
constexpr float kPerspective = 0.16f;
constexpr float kNutRadius = 31.0f;
constexpr float kBushingRadius = 19.0f;
constexpr float kHoleRadius = 10.0f;

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
}

juce::ColourGradient chromeAcross (float left, float right, float y)
{
    juce::ColourGradient chrome (juce::Colour (0xff2b2c2e), left, y, juce::Colour (0xff262729), right, y, false);
    chrome.addColour (0.18, juce::Colour (0xffd9dde2));
    chrome.addColour (0.32, juce::Colour (0xfffdfdfd));
    chrome.addColour (0.5, juce::Colour (0xff8d9197));
    chrome.addColour (0.72, juce::Colour (0xffcfd3d8));
    chrome.addColour (0.88, juce::Colour (0xff5f6368));
    return chrome;
}

void paintNut (juce::Graphics& g, juce::Point<float> c)
{
    juce::Path hexagon;
    hexagon.addPolygon (c, 6, kNutRadius, juce::MathConstants<float>::pi / 6.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 10, { 3, 6 }).drawForPath (g, hexagon);

    // Each facet lit by how much it faces the upper left.
    for (int i = 0; i < 6; ++i)
    {
        const auto a0 =
            juce::MathConstants<float>::pi / 6.0f + static_cast<float> (i) * juce::MathConstants<float>::pi / 3.0f;
        const auto a1 = a0 + juce::MathConstants<float>::pi / 3.0f;
        const auto mid = 0.5f * (a0 + a1);
        const auto facing = 0.5f + 0.5f * (-0.6f * std::sin (mid) + 0.8f * std::cos (mid));
        juce::Path facet;
        facet.startNewSubPath (c);
        facet.lineTo (c.x + kNutRadius * std::sin (a0), c.y - kNutRadius * std::cos (a0));
        facet.lineTo (c.x + kNutRadius * std::sin (a1), c.y - kNutRadius * std::cos (a1));
        facet.closeSubPath();
        g.setColour (
            juce::Colour (0xff3a3c40).interpolatedWith (juce::Colour (0xffe9ecef), juce::jlimit (0.0f, 1.0f, facing)));
        g.fillPath (facet);
    }
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (hexagon, juce::PathStrokeType (1.2f));

    // Threaded bushing and the dark hole the lever comes out of.
    juce::ColourGradient bushing (juce::Colour (0xfff4f5f6),
                                  c.translated (-8.0f, -9.0f),
                                  juce::Colour (0xff45474b),
                                  c.translated (14.0f, 16.0f),
                                  true);
    g.setGradientFill (bushing);
    g.fillEllipse (circle (c, kBushingRadius));
    for (auto r = kHoleRadius + 2.5f; r < kBushingRadius; r += 2.2f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        g.drawEllipse (circle (c, r), 0.9f);
    }
    g.setColour (juce::Colour (0xff0c0c0d));
    g.fillEllipse (circle (c, kHoleRadius));
}

void paintLever (juce::Graphics& g, juce::Point<float> c, float tilt)
{
    const auto reach = kLeverLength * std::sin (tilt); // projected, downward positive
    const auto towards = std::cos (tilt);              // 1 when pointing at the viewer
    const auto grow = 1.0f + kPerspective * towards;
    const juce::Point<float> tip (c.x, c.y + reach);
    const auto tipHalf = kShaftTipHalfWidth * grow;

    // Shadow of the lever thrown down and to the right onto the panel.
    {
        juce::Path shadow;
        shadow.addEllipse (circle (tip.translated (8.0f, 12.0f + 0.1f * std::abs (reach)), kEndRadius * grow));
        shadow.addLineSegment ({ c.translated (6.0f, 9.0f), tip.translated (8.0f, 12.0f) }, 2.0f * tipHalf);
        juce::DropShadow (juce::Colours::black.withAlpha (0.45f), 12, {}).drawForPath (g, shadow);
    }

    if (std::abs (reach) > 1.0f)
    {
        juce::Path shaft;
        shaft.startNewSubPath (c.x - kShaftBaseHalfWidth, c.y);
        shaft.lineTo (c.x + kShaftBaseHalfWidth, c.y);
        shaft.lineTo (tip.x + tipHalf, tip.y);
        shaft.lineTo (tip.x - tipHalf, tip.y);
        shaft.closeSubPath();
        g.setGradientFill (chromeAcross (c.x - tipHalf, c.x + tipHalf, c.y));
        g.fillPath (shaft);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.strokePath (shaft, juce::PathStrokeType (0.8f));
    }

    // The flat end: a disc seen edge-on at full tilt and face-on at the centre.
    const auto endRadius = kEndRadius * grow;
    const auto endHeight = juce::jmax (endRadius * towards, 3.5f);
    const auto end = juce::Rectangle<float> (2.0f * endRadius, 2.0f * endHeight).withCentre (tip);
    g.setGradientFill (chromeAcross (end.getX(), end.getRight(), end.getCentreY()));
    g.fillEllipse (end.expanded (0.0f, 2.0f));
    juce::ColourGradient disc (juce::Colour (0xfffafbfc),
                               end.getCentre().translated (-0.3f * endRadius, -0.35f * endHeight),
                               juce::Colour (0xff6c7075),
                               end.getCentre().translated (0.8f * endRadius, 0.8f * endHeight),
                               true);
    disc.addColour (0.55, juce::Colour (0xffb8bcc1));
    g.setGradientFill (disc);
    g.fillEllipse (end.reduced (1.2f));
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawEllipse (end, 0.9f);
}
} // namespace

void ToggleArt::paintFrame (juce::Graphics& g, float position)
{
    const juce::Point<float> c (kFrameSize / 2.0f, kFrameSize / 2.0f);
    paintNut (g, c);
    paintLever (g, c, juce::degreesToRadians (kMaxTiltDegrees) * position);
}

juce::Image ToggleArt::renderStrip (bool horizontal)
{
    juce::Image strip (juce::Image::ARGB, kFrameSize * kFrameCount, kFrameSize, true);
    juce::Graphics g (strip);
    for (int frame = 0; frame < kFrameCount; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        const auto position = 2.0f * static_cast<float> (frame) / static_cast<float> (kFrameCount - 1) - 1.0f;
        g.reduceClipRegion (frame * kFrameSize, 0, kFrameSize, kFrameSize);
        g.addTransform (juce::AffineTransform::translation (static_cast<float> (frame * kFrameSize), 0.0f));
        if (horizontal)
            // Up becomes left: the lever turns a quarter anticlockwise.
            g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi,
                                                             kFrameSize / 2.0f,
                                                             kFrameSize / 2.0f));
        paintFrame (g, position);
    }
    return strip;
}

} // namespace larchmere::art
