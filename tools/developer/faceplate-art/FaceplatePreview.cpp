// Each control is drawn the way the editor's components draw it (knob
// shadows, rotated cap, rim light and highlight; lever frame; IN lamp), so
// the picture shows the artwork in use rather than the raw pictures.

#include "FaceplatePreview.h"

#include "core/state/ParameterIds.h"
#include "editor/FaceplateLayout.h"
#include "presets/bar/Palette.h"

#include <cmath>

namespace larchmere::art
{
namespace
{
// Composes a still picture of the finished panel from the generated images, the layout document
// and a map of parameter values. compose loads everything, then paints from back to front: panel,
// ring, knobs, buttons, levers, the printed line and finally the tinted overlays. All positions
// are in panel pixels, while the pictures hold assetScale pixels for each of those, so the helpers
// scale down as they draw. The helpers share one graphics context and leave its colour and opacity
// changed, so those that draw pictures set the opacity themselves.
constexpr float kTravel = 135.0f;

// A file that cannot be read gives a null image with empty bounds rather than an error.
juce::Image load (const juce::File& resources, const char* name)
{
    return juce::ImageFileFormat::loadFrom (resources.getChildFile (name));
}

float valueOf (const std::map<juce::String, float>& values, const juce::String& id)
{
    // A parameter missing from the map counts as 0. For DUCK that means its ring is shown, since
    // the ring is hidden at the top of the range.
    const auto found = values.find (id);
    return found != values.end() ? found->second : 0.0f;
}

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
}

// Copies one area of a full-panel picture onto the same place of the panel, which works because
// the pictures share the panel's coordinates.
void copyArea (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area, float assetScale)
{
    // Grows the area to whole picture pixels, so the copy lines up with the panel beneath. At
    // scale 2 an area from 10.3 to 15.4 covers pixels 20 to 31 and is drawn from 10.0 to 15.5.
    // Areas outside the picture, or a picture that did not load, end up empty and are skipped.
    const auto source = (area * assetScale).getSmallestIntegerContainer().getIntersection (picture.getBounds());
    if (source.isEmpty())
        return;
    // Picture pixel p lands on panel point p / assetScale. Pictures take the
    // opacity of the current colour, so it is reset first.
    g.setOpacity (1.0f);
    g.drawImageTransformed (picture.getClippedImage (source),
                            juce::AffineTransform::scale (1.0f / assetScale)
                                .translated (source.getX() / assetScale, source.getY() / assetScale));
}

float labelFraction (juce::Rectangle<float> box, juce::Point<float> centre)
{
    // Reads the travel back from where the label sits. Swapping the arguments of atan2 and
    // negating y measures clockwise from straight up, so a label directly to the right is at 90
    // degrees and gives (90 + 135) / 270 = 0.83.
    const auto d = box.getCentre() - centre;
    const auto angle = juce::radiansToDegrees (std::atan2 (d.x, -d.y));
    // The limit absorbs small rounding errors at the two ends of the travel.
    return juce::jlimit (0.0f, 1.0f, (angle + kTravel) / (2.0f * kTravel));
}

void paintRadialShadow (juce::Graphics& g, juce::Point<float> centre, float core, float outer, float opacity)
{
    juce::ColourGradient shadow (juce::Colours::black.withAlpha (opacity),
                                 centre,
                                 juce::Colours::transparentBlack,
                                 centre.translated (outer, 0.0f),
                                 true);
    // Full strength holds out to core, then drops to 35 percent at 45 percent of the way to outer.
    // With core 29.6 and outer 59.2 the stops are at 0.5 and 0.725. Core must be smaller than
    // outer to keep the stops in order.
    shadow.addColour (core / outer, juce::Colours::black.withAlpha (opacity));
    shadow.addColour ((core + 0.45f * (outer - core)) / outer, juce::Colours::black.withAlpha (0.35f * opacity));
    g.setGradientFill (shadow);
    g.fillEllipse (circle (centre, outer));
}

void paintRimLight (juce::Graphics& g, juce::Point<float> c, float radius, float width, float peak)
{
    constexpr int kSegments = 18;
    const auto step = 140.0f / kSegments;
    for (int i = 0; i < kSegments; ++i)
    {
        const auto from = -115.0f + step * static_cast<float> (i);
        const auto middle = from + step / 2.0f;
        // The arc runs from -115 to 25 degrees with its middle at -45, the upper left. Scaling by
        // 90 / 70 maps its ends to the zeros of the cosine, and squaring softens the fade: the
        // outermost arcs get under 1 percent of the peak.
        const auto shape = std::cos (juce::degreesToRadians ((middle + 45.0f) * 90.0f / 70.0f));
        juce::Path arc;
        arc.addCentredArc (c.x,
                           c.y,
                           radius,
                           radius,
                           0.0f,
                           juce::degreesToRadians (from),
                           juce::degreesToRadians (from + step),
                           true);
        g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, peak * shape * shape)));
        g.strokePath (arc, juce::PathStrokeType (width));
    }
}

struct Pictures
{
    // compose fills these by position, so a change of order here has to be repeated there; all six
    // have the same type and the compiler would not notice.
    juce::Image panel, lit, alternate, alternateLit, light, lever;
    std::map<juce::String, juce::Image> caps;
};

void paintKnob (juce::Graphics& g,
                const larchmere::KnobSpec& knob,
                const Pictures& pictures,
                const std::map<juce::String, float>& values,
                float assetScale)
{
    // The second printing takes over when its switch parameter reaches showFrom. From then on the
    // labels, the value and the lit picture come from it, while place, scale and cap colour remain
    // the knob's own.
    const larchmere::KnobAlternate* active = nullptr;
    if (knob.alternates[0].has_value() &&
        valueOf (values, knob.alternates[0]->switchParam) >= knob.alternates[0]->showFrom)
        active = &*knob.alternates[0];

    const auto& labels = active != nullptr ? active->labels : knob.labels;
    const auto fraction = valueOf (values, active != nullptr ? active->param : knob.param);
    const auto s = knob.scale;
    const auto c = knob.centre;

    // The patches must come before the lit label, because they cover the label areas and would
    // wipe it out again.
    if (active != nullptr)
        for (const auto& patch : active->patches)
            copyArea (g, pictures.alternate, patch, assetScale);

    if (! labels.empty())
    {
        // Lights the label closest to the value: with labels at 0, 0.25, 0.5, 0.75 and 1, a value
        // of 0.3 lights the second. On a tie the earlier one wins.
        size_t nearest = 0;
        for (size_t i = 1; i < labels.size(); ++i)
            if (std::abs (labelFraction (labels[i], c) - fraction) <
                std::abs (labelFraction (labels[nearest], c) - fraction))
                nearest = i;
        copyArea (g,
                  active != nullptr ? pictures.alternateLit : pictures.lit,
                  labels[nearest].expanded (2.0f),
                  assetScale);
    }

    // Any other colour name falls back to the dark cap, so the lookup finds one of the three keys
    // that compose has filled in.
    const auto capName = knob.colour == "red" || knob.colour == "blue" ? knob.colour : juce::String ("dark");
    const auto& cap = pictures.caps.at (capName);
    // The shadows come after the printing, so they darken labels and ticks near the cap, and
    // before the cap, which hides their middle. The first is wide and falls to the lower right,
    // the second is tight around the cap.
    paintRadialShadow (g, c.translated (3.5f * s, 10.0f * s), 29.6f * s, 59.2f * s, 0.5f);
    paintRadialShadow (g, c.translated (0.5f * s, 2.0f * s), 35.15f * s, 42.18f * s, 0.7f);

    const auto capScale = s / assetScale;
    g.setOpacity (1.0f);
    const auto rotation = juce::degreesToRadians (fraction * 270.0f - kTravel);
    // The cap's middle is moved to the origin before scaling and turning, so it spins about its
    // own centre. Values 0, 0.5 and 1 turn it by -135, 0 and 135 degrees; the 270 must stay twice
    // kTravel.
    g.drawImageTransformed (cap,
                            juce::AffineTransform::translation (-cap.getWidth() / 2.0f, -cap.getHeight() / 2.0f)
                                .scaled (capScale)
                                .rotated (rotation)
                                .translated (c.x, c.y));
    // 44 units is the cap's outer edge and 36.1 lies just outside its face, both at half of the
    // cap's pixel radii.
    paintRimLight (g, c, 44.0f * s - 0.6f, 1.0f, 0.14f);
    paintRimLight (g, c, 36.1f * s, 1.3f * s, 0.24f);
    // The last arc of the rim light leaves a nearly invisible colour behind, and the highlight
    // would be drawn at that opacity.
    g.setOpacity (1.0f);
    g.drawImageTransformed (
        pictures.light,
        juce::AffineTransform::translation (-pictures.light.getWidth() / 2.0f, -pictures.light.getHeight() / 2.0f)
            .scaled (capScale)
            .translated (c.x, c.y));
}

void paintLever (juce::Graphics& g, const larchmere::SwitchSpec& lever, const juce::Image& strip, bool on)
{
    // The strip holds square frames side by side: 2000 by 200 pixels would be ten frames. Off uses
    // the first and on the last. The lower limit of 1 avoids a division by zero when the strip did
    // not load.
    const auto frames = strip.getWidth() / juce::jmax (1, strip.getHeight());
    const auto frame = on ? frames - 1 : 0;
    const auto size = static_cast<float> (strip.getHeight()) * 0.45f;
    const auto target = juce::Rectangle<float> (size, size).withCentre (lever.slot.getCentre());
    const auto clipped = strip.getClippedImage ({ frame * strip.getHeight(), 0, strip.getHeight(), strip.getHeight() });
    g.setOpacity (1.0f);
    g.drawImageTransformed (clipped, juce::AffineTransform::scale (0.45f).translated (target.getX(), target.getY()));
}

void paintInButton (juce::Graphics& g, juce::Rectangle<float> rect, float lit)
{
    // The measurements are made for a button 40 wide, so that size gives k = 1; smaller ones
    // shrink down to 0.3 and larger ones keep the same borders.
    const auto k = juce::jlimit (0.3f, 1.0f, rect.getWidth() / 40.0f);
    const auto inner = rect.reduced (2.0f * k);
    // Painted before the bezel, which covers the inner part and leaves a halo outside. The colour
    // is written without alpha and is invisible until withAlpha sets it.
    if (lit > 0.0f)
    {
        juce::Path glow;
        glow.addRoundedRectangle (rect.expanded (5.0f * k), 10.0f * k);
        juce::DropShadow (juce::Colour (0x50a5ff).withAlpha (lit * 0.65f), juce::roundToInt (16.0f * k), {})
            .drawForPath (g, glow);
    }
    g.setColour (juce::Colour (Palette::inButtonBezel));
    g.fillRoundedRectangle (rect, 5.0f * k);
    g.setGradientFill ({ juce::Colour (Palette::inButtonFaceTop),
                         inner.getTopLeft(),
                         juce::Colour (Palette::inButtonFaceBottom),
                         inner.getBottomLeft(),
                         false });
    g.fillRoundedRectangle (inner, 3.0f * k);
    {
        // The rounded clip keeps the square shadow strip from spilling over the corners of the
        // face. The scope ends it before the lamp is painted.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (inner, 3.0f * k);
        g.reduceClipRegion (clip);
        g.setGradientFill ({ juce::Colour (0x99000000),
                             inner.getTopLeft(),
                             juce::Colours::transparentBlack,
                             inner.getTopLeft().translated (0.0f, 7.0f * k),
                             false });
        g.fillRect (inner.withHeight (7.0f * k));
    }
    if (lit > 0.0f)
    {
        const auto centre = juce::Point<float> (inner.getCentreX(), inner.getY() + 0.4f * inner.getHeight());
        juce::ColourGradient lamp (juce::Colour (Palette::inLampCentre),
                                   centre,
                                   juce::Colour (Palette::inLampEdge),
                                   inner.getBottomRight(),
                                   true);
        lamp.addColour (0.5, juce::Colour (Palette::inLampMiddle));
        g.setGradientFill (lamp);
        // Must follow setGradientFill, since it changes the opacity of the fill in force at that
        // moment.
        g.setOpacity (lit);
        g.fillRoundedRectangle (inner, 3.0f * k);
        for (int i = 0; i < 6; ++i)
        {
            const auto ring = inner.reduced (k * static_cast<float> (i) + 0.5f);
            // The rings step inward and fade by a square law: 0.224 for the first, 0.056 for the
            // fourth and about 0.006 for the sixth, at full light.
            const auto alpha = std::pow (1.0f - static_cast<float> (i) / 6.0f, 2.0f) * 0.224f * lit;
            g.setColour (juce::Colours::white.withAlpha (alpha));
            g.drawRoundedRectangle (ring, juce::jmax (0.5f, 3.0f * k - k * static_cast<float> (i)), k);
        }
    }
}

// Three transparent washes over the whole panel: warm light from above the top edge, darker sides
// around a centre 38 percent down, and a shade that begins 72 percent down. At 720 high that last
// one starts at 518.
void paintOverlays (juce::Graphics& g, float w, float h)
{
    juce::ColourGradient
        warm (juce::Colour (0x1affe2b0), w / 2.0f, -0.15f * h, juce::Colour (0x00ffe2b0), w, -0.15f * h, true);
    g.setGradientFill (warm);
    g.fillRect (0.0f, 0.0f, w, h);

    juce::ColourGradient vignette (juce::Colour (0x00000000),
                                   w / 2.0f,
                                   0.38f * h,
                                   juce::Colour (0x3d000000),
                                   w / 2.0f + 0.72f * w,
                                   0.38f * h,
                                   true);
    vignette.addColour (0.55, juce::Colour (0x0d000000));
    g.setGradientFill (vignette);
    g.fillRect (0.0f, 0.0f, w, h);

    g.setGradientFill ({ juce::Colour (0x00000000), 0.0f, 0.72f * h, juce::Colour (0x1f000000), 0.0f, h, false });
    g.fillRect (0.0f, 0.0f, w, h);
}
} // namespace

juce::Image FaceplatePreview::compose (const juce::File& resources,
                                       const std::map<juce::String, float>& values,
                                       juce::Typeface::Ptr typeface)
{
    const auto layout = larchmere::parseFaceplateLayout (resources.getChildFile ("layout.json").loadFileAsString());
    // The order must match the members of Pictures. The caps are left empty here and filled by the
    // loop below.
    Pictures pictures { load (resources, "panel_bg.jpg"),
                        load (resources, "panel_lit.png"),
                        load (resources, "panel_alt.png"),
                        load (resources, "panel_lit_alt.png"),
                        load (resources, "cap_light.png"),
                        load (resources, "toggle_vertical.png"),
                        {} };
    for (const auto* colour : { "red", "dark", "blue" })
        pictures.caps[colour] = load (resources, (juce::String ("cap_") + colour + ".png").toRawUTF8());

    const auto width = juce::roundToInt (layout.width);
    const auto height = juce::roundToInt (layout.height);
    juce::Image image (juce::Image::RGB, width, height + kPresetBarHeight, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (Palette::windowBackground));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Moves the origin below the bar, so layout coordinates can be used unchanged; the strip above
    // keeps the window background.
    g.setOrigin (0, kPresetBarHeight);
    g.drawImage (pictures.panel, juce::Rectangle<float> (layout.width, layout.height));

    // The ring round DUCK shows whenever ducking is turned on.
    for (const auto& knob : layout.knobs)
        if (knob.param == ParameterIds::delayDuck && valueOf (values, knob.param) < 0.9999f)
        {
            // At 46.5 units with the haze 5.72 wide, the ring ends at 49.36, just inside the ticks
            // that start at 50. It is painted before the knobs, so the cap and its shadow lie over
            // it.
            const auto r = 46.5f * knob.scale;
            g.setColour (juce::Colour (Palette::duckCircleHaze));
            g.drawEllipse (circle (knob.centre, r), 5.72f * knob.scale);
            g.setColour (juce::Colour (Palette::duckCircleLine));
            g.drawEllipse (circle (knob.centre, r), 1.32f * knob.scale);
        }

    for (const auto& knob : layout.knobs)
        paintKnob (g, knob, pictures, values, layout.assetScale);
    for (const auto& button : layout.buttons)
        paintInButton (g, button.rect, valueOf (values, button.param) >= 0.5f ? 1.0f : 0.0f);
    for (const auto& lever : layout.switches)
        paintLever (g, lever, pictures.lever, valueOf (values, lever.param) >= 0.5f);

    g.setColour (juce::Colour (Palette::printedInk));
    g.setFont (juce::Font (juce::FontOptions (typeface).withPointHeight (12.0f).withKerningFactor (0.28f)));
    g.drawText ("SERIAL QTV00026",
                juce::Rectangle<float> (74.0f, 71.0f, 300.0f, 20.0f),
                juce::Justification::centredLeft,
                false);

    // Comes last so that the washes tint the controls and the printing together with the panel.
    paintOverlays (g, layout.width, layout.height);
    return image;
}

} // namespace larchmere::art
