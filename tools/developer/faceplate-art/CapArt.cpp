// Cap geometry in cap pixels (the knob draws a cap at scale / 2): the ribbed
// skirt reaches 88 pixels from the centre, the domed top face 72, which is
// where the knob's rim lights and its grab radius expect them.

#include "CapArt.h"

#include <cmath>

namespace larchmere::art
{
namespace
{
// Paints three pictures in code: a ribbed cap with a pointer, a knurled metal cap and a
// directional highlight. Each render function creates a transparent square image and works outward
// from its centre, placing marks by radius and clockwise angle. The ribbed cap is built in layers,
// skirt, then face, then pointer, and each layer covers part of the one below, so the order of the
// passes matters. Nothing is kept between calls, and the random texture uses fixed seeds, so the
// same colours give the same picture on every run.
constexpr float kSkirtRadius = 88.0f;
constexpr float kFaceRadius = 72.0f;
constexpr int kRibCount = 44;
constexpr float kPointerInner = 24.0f;
constexpr float kPointerOuter = 67.0f;
constexpr float kPointerWidth = 7.0f;
constexpr float kLightRadius = 72.0f;
const juce::Colour kPointerColour { 0xfff3ecdc };

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
}

// Angle 0 points straight up and angles grow clockwise, because y runs downward in an image: a
// quarter turn gives centre.x + radius at the centre's own height.
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

void paintSkirt (juce::Graphics& g, juce::Point<float> c, const CapColours& colours)
{
    // The skirt slopes away from the face: lighter at the top edge, darker at
    // the foot.
    juce::ColourGradient slope (colours.skirt.brighter (0.5f),
                                c,
                                colours.skirt.darker (0.6f),
                                c.translated (kSkirtRadius, 0.0f),
                                true);
    // Gradient positions are fractions of the 88 pixel radius: 72 / 88 puts this stop at 0.818,
    // right at the edge of the face, and 0.93 puts the plain skirt colour at about 82 pixels.
    slope.addColour (kFaceRadius / kSkirtRadius, colours.skirt.brighter (0.35f));
    slope.addColour (0.93, colours.skirt);
    g.setGradientFill (slope);
    g.fillEllipse (circle (c, kSkirtRadius));

    // Ribs: each a dark groove with a lit flank beside it.
    const auto step = juce::MathConstants<float>::twoPi / static_cast<float> (kRibCount);
    for (int i = 0; i < kRibCount; ++i)
    {
        // 44 ribs stand about 8.2 degrees apart. Rib 0 lies at angle 0, under the place where the
        // pointer's skirt mark is painted later.
        const auto angle = static_cast<float> (i) * step;
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawLine ({ polar (c, kFaceRadius + 3.0f, angle), polar (c, kSkirtRadius - 1.0f, angle) }, 2.6f);
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        // Three tenths of a step is about 2.5 degrees, or 3.2 pixels at radius 75. The half widths
        // of groove and flank add up to 2.1, so the two strokes stay apart even at their inner
        // ends.
        const auto flank = angle + step * 0.3f;
        g.drawLine ({ polar (c, kFaceRadius + 3.0f, flank), polar (c, kSkirtRadius - 1.5f, flank) }, 1.6f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // The stroke is centred on its circle, so a radius of 87.4 with a width of 1.2 ends exactly at
    // 88 and the cap does not grow past its stated radius.
    g.drawEllipse (circle (c, kSkirtRadius - 0.6f), 1.2f);
}

void paintFace (juce::Graphics& g, juce::Point<float> c, const CapColours& colours)
{
    // Chamfer between skirt and face catches light all round.
    g.setColour (colours.face.brighter (0.9f).withAlpha (0.9f));
    // This disc is 2.5 pixels larger than the face painted over it, and the ring left showing is
    // the chamfer. Its outline reaches radius 75, where the ribs begin.
    g.fillEllipse (circle (c, kFaceRadius + 2.5f));
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawEllipse (circle (c, kFaceRadius + 2.5f), 1.0f);

    // A low dome: a touch lighter in the middle, darker at the edge.
    juce::ColourGradient dome (colours.face.brighter (0.12f),
                               c,
                               colours.face.darker (0.45f),
                               c.translated (kFaceRadius, 0.0f),
                               true);
    dome.addColour (0.7, colours.face);
    g.setGradientFill (dome);
    g.fillEllipse (circle (c, kFaceRadius));

    // Fine concentric spinning marks give the satin finish.
    juce::Random random (0x5eed);
    // Each ring draws one bool and one float from the generator. An extra draw, or a change to the
    // start, the end or the spacing, therefore alters the pattern of rings. Opacity stays between
    // 0.02 and 0.055.
    for (auto r = 3.0f; r < kFaceRadius - 1.0f; r += 1.3f)
    {
        const auto lighter = random.nextBool();
        g.setColour (
            (lighter ? juce::Colours::white : juce::Colours::black).withAlpha (0.02f + 0.035f * random.nextFloat()));
        g.drawEllipse (circle (c, r), 0.8f);
    }
}

void paintPointer (juce::Graphics& g, juce::Point<float> c)
{
    // Engraved and filled: a dark groove, then the cream fill slightly inset.
    const juce::Line<float> pointer (polar (c, kPointerInner, 0.0f), polar (c, kPointerOuter, 0.0f));
    juce::Path groove;
    // The segment is a 9 pixel wide rectangle, and the 1 pixel stroke adds half a pixel on each
    // side, so the groove is 10 wide around a fill of 7.
    groove.addLineSegment (pointer, kPointerWidth + 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (groove, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillPath (groove);

    juce::Path fill;
    fill.startNewSubPath (pointer.getStart());
    fill.lineTo (pointer.getEnd());
    g.setColour (kPointerColour);
    // The rounded ends add half the width beyond the line: 67 + 3.5 = 70.5 pixels, still inside
    // the 72 pixel face.
    g.strokePath (fill,
                  juce::PathStrokeType (kPointerWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The mark continues down the skirt so the value reads from the side.
    g.setColour (kPointerColour.withAlpha (0.85f));
    g.drawLine ({ polar (c, kFaceRadius + 4.0f, 0.0f), polar (c, kSkirtRadius - 2.0f, 0.0f) }, 4.0f);
}
} // namespace

juce::Image CapArt::renderCap (const CapColours& colours)
{
    juce::Image image (juce::Image::ARGB, kCapSize, kCapSize, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const juce::Point<float> c (kCapSize / 2.0f, kCapSize / 2.0f);
    // The skirt gradient fills the whole disc, so the face has to follow it, and the pointer comes
    // last because it marks both.
    paintSkirt (g, c, colours);
    paintFace (g, c, colours);
    paintPointer (g, c);
    return image;
}

juce::Image CapArt::renderKnurledCap()
{
    constexpr float kOuter = 80.0f;
    constexpr float kInner = 60.0f;
    juce::Image image (juce::Image::ARGB, kKnurlSize, kKnurlSize, true);
    juce::Graphics g (image);
    const juce::Point<float> c (kKnurlSize / 2.0f, kKnurlSize / 2.0f);

    juce::ColourGradient body (juce::Colour (0xffc9c9c6),
                               c,
                               juce::Colour (0xff5d5d5b),
                               c.translated (kOuter, 0.0f),
                               true);
    g.setGradientFill (body);
    g.fillEllipse (circle (c, kOuter));

    // Diamond knurl: two families of slanted grooves round the rim.
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path ring;
        ring.addEllipse (circle (c, kOuter - 1.0f));
        ring.addEllipse (circle (c, kInner + 2.0f));
        // Both circles are wound the same way, so the even-odd rule is what leaves a hole: the
        // ring spans radius 62 to 79 instead of being a full disc.
        ring.setUsingNonZeroWinding (false);
        g.reduceClipRegion (ring);
        constexpr int kGrooves = 72;
        for (int i = 0; i < kGrooves; ++i)
            for (const auto slant : { -0.16f, 0.16f })
            {
                const auto angle = static_cast<float> (i) * juce::MathConstants<float>::twoPi / kGrooves;
                g.setColour (juce::Colours::black.withAlpha (0.35f));
                // The grooves start 5 degrees apart but lean about 9 degrees either way, so each
                // crosses its neighbours and forms diamonds. They run from 60 to 82, past both
                // edges of the clip, which trims their ends to clean circles.
                g.drawLine ({ polar (c, kInner, angle), polar (c, kOuter + 2.0f, angle + slant) }, 1.3f);
            }
    }

    juce::ColourGradient face (juce::Colour (0xffdedcd8),
                               c,
                               juce::Colour (0xff8a8985),
                               c.translated (kInner, 0.0f),
                               true);
    g.setGradientFill (face);
    // Needs the clip above to have been restored: this disc of radius 60 lies wholly inside the
    // hole of the ring and would not appear at all.
    g.fillEllipse (circle (c, kInner));
    juce::Random random (0x6b6e);
    for (auto r = 2.0f; r < kInner; r += 1.2f)
    {
        g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black)
                         .withAlpha (0.03f + 0.04f * random.nextFloat()));
        g.drawEllipse (circle (c, r), 0.7f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (circle (c, kInner), 1.2f);
    g.setColour (juce::Colour (0xff181818));
    g.drawLine ({ polar (c, 18.0f, 0.0f), polar (c, kInner - 4.0f, 0.0f) }, 5.0f);
    return image;
}

juce::Image CapArt::renderLight()
{
    juce::Image image (juce::Image::ARGB, kLightSize, kLightSize, true);
    juce::Graphics g (image);
    const juce::Point<float> c (kLightSize / 2.0f, kLightSize / 2.0f);

    juce::Path face;
    face.addEllipse (circle (c, kLightRadius));
    // Keeps the shade and the sheen on the face, so that the skirt and the panel around it stay
    // unlit.
    g.reduceClipRegion (face);

    // Shade away from the light, towards the lower right.
    juce::ColourGradient shade (juce::Colours::transparentBlack,
                                c.translated (-14.0f, -16.0f),
                                juce::Colours::black.withAlpha (0.32f),
                                c.translated (60.0f, 62.0f),
                                true);
    // The gradient's radius is about 107 pixels, while the farthest point of the face is about 93
    // from its centre. The rim therefore reaches an opacity of roughly 0.28, not the full 0.32.
    g.setGradientFill (shade);
    g.fillEllipse (circle (c, kLightRadius));

    // Broad sheen from the upper left and a small specular spot inside it.
    const auto sheenCentre = c.translated (-22.0f, -26.0f);
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.26f),
                                sheenCentre,
                                juce::Colours::transparentWhite,
                                sheenCentre.translated (54.0f, 0.0f),
                                true);
    // A straight fade would still have about 0.14 here, 24 pixels out. The lower value gives a
    // brighter core with a long faint tail.
    sheen.addColour (0.45, juce::Colours::white.withAlpha (0.1f));
    g.setGradientFill (sheen);
    g.fillEllipse (circle (c, kLightRadius));

    const auto spot = c.translated (-26.0f, -30.0f);
    juce::ColourGradient glint (juce::Colours::white.withAlpha (0.5f),
                                spot,
                                juce::Colours::transparentWhite,
                                spot.translated (15.0f, 0.0f),
                                true);
    g.setGradientFill (glint);
    // The spot's centre is about 40 pixels from the middle, so with its radius of 15 it ends near
    // 55 and the clip does not cut it.
    g.fillEllipse (circle (spot, 15.0f));
    return image;
}

} // namespace larchmere::art
