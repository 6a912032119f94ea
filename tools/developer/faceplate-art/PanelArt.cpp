// The panel is dark, finely brushed anodised aluminium: a base tone lit
// softly from the upper left, long horizontal brush streaks and a faint
// mottle, all from a fixed random seed so that every run gives the same
// pixels (the alternate printing is cut from a second rendering and has to
// match the main picture exactly around its patches). The printing is a warm
// cream and amber ink; the lit values are the same glyphs in a bright warm
// tone with a tight glow that stays inside the 2-pixel margin a knob copies.

#include "PanelArt.h"

#include "presets/bar/Palette.h"

#include <cmath>

namespace larchmere::art
{
namespace
{
// The picture size in pixels. The design, the boxes and the constants for printing, seats and
// screws are in faceplate units, and kAssetScale converts between the two. The brush, mottle and
// glow kernel sizes are already in picture pixels.
constexpr int kPictureWidth = static_cast<int> (kPanelWidth * kAssetScale);
constexpr int kPictureHeight = static_cast<int> (kPanelHeight * kAssetScale);
constexpr juce::int64 kMetalSeed = 0x1a2c3e;
constexpr int kBrushLength = 96;      // picture pixels a brush streak is averaged over
constexpr float kBrushDepth = 0.055f; // relative brightness swing of the streaks
constexpr float kGrainDepth = 0.035f; // pixel-scale grain
constexpr float kMottleDepth = 0.05f; // large, soft unevenness of the finish
constexpr int kMottleCell = 180;

const juce::Colour kMetalLit { 0xff3a3431 };
const juce::Colour kMetalShade { 0xff1e1a1a };
const juce::Colour kInk { 0xffeadcbf };
const juce::Colour kAmber { Palette::printedInk };
const juce::Colour kLitCore { 0xfffff1cf };
const juce::Colour kLitGlow { 0xffffb648 };
constexpr float kSectionCorner = 7.0f;
constexpr float kSectionLine = 1.4f;
constexpr float kSectionInset = 3.0f;
constexpr float kTitlePointHeight = 16.0f;
// Tracking is a fraction of the font's height, added after each letter. paintText relies on this
// when it works out the trailing space.
constexpr float kTitleTracking = 0.22f;
constexpr float kTitleGap = 8.0f;
constexpr float kSeatRadiusUnits = 49.0f;
constexpr float kScrewRadius = 9.0f;
// An odd size gives the kernel a centre pixel. Seven lets the glow reach three picture pixels in
// each direction.
constexpr int kGlowKernelSize = 7;
constexpr float kGlowRadius = 2.2f;
constexpr float kBrandLeft = 74.0f;
constexpr float kBrandTop = 108.0f;
constexpr float kWordmarkPointHeight = 36.0f;
constexpr float kWordmarkTracking = 0.3f;
constexpr float kSubtitlePointHeight = 13.0f;
constexpr float kSubtitleTracking = 0.32f;

// A repeatable noise value for a grid point: the same x and y give the same result without any
// stored table.
float hashNoise (int x, int y)
{
    auto h = static_cast<juce::uint32> (x * 374761393 + y * 668265263);
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits are mapped onto -1..1: 0 gives -1 and 65535 gives 65535 / 32767.5 - 1 = 1.
    return static_cast<float> ((h ^ (h >> 16)) & 0xffff) / 32767.5f - 1.0f;
}

// Blends the hash values at the four corners of the grid cell around the point. The result stays
// within -1..1 because it is a weighted mean of values in that range.
float smoothNoise (float x, float y)
{
    const auto xi = static_cast<int> (std::floor (x));
    const auto yi = static_cast<int> (std::floor (y));
    const auto fx = x - static_cast<float> (xi);
    const auto fy = y - static_cast<float> (yi);
    // The smoothstep weight has zero slope at both ends, so neighbouring cells join without a
    // visible crease. A quarter of the way across, the weight is 0.0625 * 2.5 = 0.156 instead of
    // 0.25.
    const auto sx = fx * fx * (3.0f - 2.0f * fx);
    const auto sy = fy * fy * (3.0f - 2.0f * fy);
    const auto top = juce::jmap (sx, hashNoise (xi, yi), hashNoise (xi + 1, yi));
    const auto bottom = juce::jmap (sx, hashNoise (xi, yi + 1), hashNoise (xi + 1, yi + 1));
    return juce::jmap (sy, top, bottom);
}

// Long horizontal streaks: white noise averaged along the row, normalised
// back to unit spread.
void brushRow (juce::Random& random, std::vector<float>& streak)
{
    const auto width = static_cast<int> (streak.size());
    // The extra kBrushLength samples keep the window inside the buffer: at the last pixel the loop
    // reads index width - 1 + kBrushLength, which is the final element.
    std::vector<float> noise (static_cast<size_t> (width + kBrushLength));
    for (auto& n : noise)
        n = random.nextFloat() * 2.0f - 1.0f;

    float sum = 0.0f;
    for (int i = 0; i < kBrushLength; ++i)
        sum += noise[static_cast<size_t> (i)];
    // The sum of 96 independent samples spreads about sqrt(96) = 9.8 times as wide as one sample,
    // so it is scaled by 1 / 9.8 = 0.102. Dividing by 96 instead would leave the streaks almost
    // invisible. Single values can still go beyond 1.
    const auto norm = std::sqrt (static_cast<float> (kBrushLength)) / static_cast<float> (kBrushLength);
    for (int x = 0; x < width; ++x)
    {
        streak[static_cast<size_t> (x)] = sum * norm;
        // The window slides by adding the sample that enters and dropping the one that leaves, so
        // the cost per pixel does not grow with the brush length. For x = 0 the sum covers samples
        // 0 to 95, and then sample 96 replaces sample 0.
        sum += noise[static_cast<size_t> (x + kBrushLength)] - noise[static_cast<size_t> (x)];
    }
}

// u and v run from 0 at the top left towards 1 at the bottom right. The top left has light 1 and
// gets the full lit colour. The bottom right has 1 - 0.55 - 0.6 + 0.25 = 0.1, which gives a mix of
// 0.25 + 0.075 = 0.325, so even the darkest corner keeps some of the lit tone.
juce::Colour baseTone (float u, float v)
{
    // Light falls from the upper left and a little from above.
    const auto light = juce::jlimit (0.0f, 1.0f, 1.0f - 0.55f * u - 0.6f * v + 0.25f * u * v);
    return kMetalShade.interpolatedWith (kMetalLit, 0.25f + 0.75f * light);
}
} // namespace

// The metal is rendered once here and copied for both panels, so the two share identical pixels
// wherever their printing agrees.
PanelArt::PanelArt (const FaceplateDesign& designToPaint, juce::Typeface::Ptr faceplateTypeface)
    : design (designToPaint), typeface (std::move (faceplateTypeface)), metal (renderMetal())
{
}

// All randomness comes from one generator, drawn in a fixed order: the row's streak noise, its
// tone, then one grain value per pixel. Adding, removing or moving a draw changes every pixel
// after it, and so the look of the whole panel.
juce::Image PanelArt::renderMetal() const
{
    // The picture is not cleared because the loops below write every pixel.
    juce::Image image (juce::Image::RGB, kPictureWidth, kPictureHeight, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    juce::Random random (kMetalSeed);
    std::vector<float> streak (static_cast<size_t> (kPictureWidth));
    auto rowTone = 0.0f;

    for (int y = 0; y < kPictureHeight; ++y)
    {
        brushRow (random, streak);
        // Each row keeps 85% of the tone of the row above and takes 15% from a new random value.
        // Brightness therefore drifts softly down the panel instead of jumping from row to row,
        // and it stays within -1..1.
        rowTone = 0.85f * rowTone + 0.15f * (random.nextFloat() * 2.0f - 1.0f);
        const auto v = static_cast<float> (y) / static_cast<float> (kPictureHeight);

        for (int x = 0; x < kPictureWidth; ++x)
        {
            const auto u = static_cast<float> (x) / static_cast<float> (kPictureWidth);
            const auto mottle =
                smoothNoise (static_cast<float> (x) / kMottleCell, static_cast<float> (y) / kMottleCell);
            const auto grain = random.nextFloat() * 2.0f - 1.0f;
            // A gain of 1 leaves the base tone as it is. A streak value of 1 with the other terms
            // at zero gives 1.055, or 5.5% brighter. The same gain goes to red, green and blue, so
            // the finish varies in brightness but not in hue.
            const auto gain = 1.0f + kBrushDepth * (streak[static_cast<size_t> (x)] + 0.6f * rowTone) +
                              kGrainDepth * grain + kMottleDepth * mottle;
            const auto tone = baseTone (u, v);
            pixels.setPixelColour (x,
                                   y,
                                   juce::Colour::fromFloatRGBA (juce::jlimit (0.0f, 1.0f, tone.getFloatRed() * gain),
                                                                juce::jlimit (0.0f, 1.0f, tone.getFloatGreen() * gain),
                                                                juce::jlimit (0.0f, 1.0f, tone.getFloatBlue() * gain),
                                                                1.0f));
        }
    }
    return image;
}

juce::Image PanelArt::renderPanel() const
{
    // juce::Image objects share their pixels when assigned, so a real copy is needed to keep the
    // printing off the stored metal.
    auto image = metal.createCopy();
    juce::Graphics g (image);
    paintPanel (g, false);
    return image;
}

// Paints a complete panel with the alternate scales, then keeps only the patches around the knobs
// that change. Everything else stays transparent, so the result can be laid over the main panel.
juce::Image PanelArt::renderAlternatePanel() const
{
    auto full = metal.createCopy();
    {
        // The inner scope ends the Graphics object before its picture is read below.
        juce::Graphics g (full);
        paintPanel (g, true);
    }

    juce::Image image (juce::Image::ARGB, kPictureWidth, kPictureHeight, true);
    juce::Graphics g (image);
    for (const auto& knob : design.knobs)
        for (const auto& patch : knob.alternatePatches)
        {
            // Patches are in faceplate units and are rounded outwards to whole pixels, so an edge
            // at 10.4 moves to 10 and one at 20.2 to 21. Source and target rectangles are equal,
            // which copies the pixels one for one without resampling and leaves no seam.
            const auto area = (patch * kAssetScale).getSmallestIntegerContainer();
            g.drawImage (full,
                         area.getX(),
                         area.getY(),
                         area.getWidth(),
                         area.getHeight(),
                         area.getX(),
                         area.getY(),
                         area.getWidth(),
                         area.getHeight());
        }
    return image;
}

// Every scale value is drawn lit at its printed position on a transparent picture as large as the
// panel, so a position on the panel also finds its lit value here.
juce::Image PanelArt::renderLit (bool alternate) const
{
    juce::Image image (juce::Image::ARGB, kPictureWidth, kPictureHeight, true);
    for (const auto& knob : design.knobs)
    {
        // Knobs without an alternate scale are left out of the alternate picture, so their lit
        // values exist only in the main one.
        if (alternate && ! knob.hasAlternate)
            continue;
        for (const auto& label : (alternate ? knob.alternate : knob.main).labels)
            paintLitText (image, label);
    }
    return image;
}

// Paints from back to front: edges, section frames, knob seats, printing, brand and screws. The
// seats come before the printing because their translucent shade would otherwise darken the ink.
void PanelArt::paintPanel (juce::Graphics& g, bool alternate) const
{
    // From here on all coordinates are faceplate units, and the transform turns them into picture
    // pixels.
    g.addTransform (juce::AffineTransform::scale (kAssetScale));

    // Machined edge: a bright chamfer along the top and left, dark below.
    const juce::Rectangle<float> panel (kPanelWidth, kPanelHeight);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRect (panel.withHeight (1.5f));
    g.fillRect (panel.withWidth (1.5f));
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRect (panel.withTrimmedTop (kPanelHeight - 2.0f));
    g.fillRect (panel.withTrimmedLeft (kPanelWidth - 2.0f));
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.drawRect (panel.reduced (3.0f), 1.0f);

    for (const auto& section : design.sections)
        paintSection (g, section);
    for (const auto& knob : design.knobs)
        paintKnobSeat (g, knob);

    paintPrinting (g, alternate);
    paintBrand (g);

    const auto screwInset = 24.0f;
    // The last argument turns the cross recess, in radians. The four values differ so that the
    // screws do not look stamped from one picture.
    paintScrew (g, { screwInset, screwInset }, 0.3f);
    paintScrew (g, { kPanelWidth - screwInset, screwInset }, 1.1f);
    paintScrew (g, { screwInset, kPanelHeight - screwInset }, 2.2f);
    paintScrew (g, { kPanelWidth - screwInset, kPanelHeight - screwInset }, 0.7f);
}

// Only the scale and the unit change with the alternate; the name and the captions are printed the
// same way in both pictures. A knob without an alternate falls back to its main scale, so the
// alternate rendering is still a complete panel.
void PanelArt::paintPrinting (juce::Graphics& g, bool alternate) const
{
    for (const auto& knob : design.knobs)
    {
        const auto useAlternate = alternate && knob.hasAlternate;
        paintScale (g, useAlternate ? knob.alternate : knob.main);
        paintText (g, knob.name, kAmber);
        paintText (g, useAlternate ? knob.alternateUnit : knob.unit, kAmber.withAlpha (0.8f));
    }
    // Captions below 12 units high are printed in slightly faded cream and larger ones in amber,
    // so 11.5 is cream and 12 is amber.
    for (const auto& caption : design.captions)
        paintText (g, caption, caption.pointHeight < 12.0f ? kInk.withAlpha (0.85f) : kAmber);
}

void PanelArt::paintScale (juce::Graphics& g, const Scale& scale) const
{
    g.setColour (kInk.withAlpha (0.9f));
    for (const auto& tick : scale.ticks)
        g.drawLine (tick.line, tick.thickness);
    for (const auto& label : scale.labels)
        paintText (g, label, kInk);
}

// Prints one line from the left edge of its box, centred vertically. The width of the box is not
// used, so text looks centred only when its box was measured to fit.
void PanelArt::paintText (juce::Graphics& g, const PrintedText& text, juce::Colour colour) const
{
    if (text.text.isEmpty())
        return;

    const auto font = printingFont (typeface, text.pointHeight, text.tracking);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text.text, 0.0f, 0.0f);

    // The ink (cap height) is centred in the box, not the font's ascent and
    // descent; tracked text drops the spacing after its last letter.
    juce::GlyphArrangement capital;
    capital.addLineOfText (font, "H", 0.0f, 0.0f);
    // The H stands on a baseline at y = 0 and y grows downwards, so the top of its bounds is
    // negative and the sign is flipped to get the cap height.
    const auto capHeight = -capital.getBoundingBox (0, 1, true).getY();
    const auto trailingSpace = text.tracking * font.getHeight();
    // Half of the unused trailing space goes to the left. If a string measures 100 with 4 of
    // trailing space, its letters start at 2 and end at 98, which leaves 2 on each side.
    const auto x = text.box.getX() + trailingSpace / 2.0f;
    // With the box centre at 50 and a cap height of 10, the baseline is 55 and the capitals fill
    // 45 to 55.
    const auto baseline = text.box.getCentreY() + capHeight / 2.0f;

    // A count of -1 moves all glyphs from the first one on.
    glyphs.moveRangeOfGlyphs (0, -1, x, baseline);
    g.setColour (colour);
    glyphs.draw (g);
}

void PanelArt::paintLitText (juce::Image& target, const PrintedText& text) const
{
    // The glyphs go into a small picture at picture resolution; a blurred
    // copy makes the glow, and both are laid into the target.
    const auto area = (text.box.expanded (2.0f) * kAssetScale).getSmallestIntegerContainer();
    juce::Image glyphs (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (glyphs);
        // Scaling comes first and the shift, in whole pixels, second. The glyphs keep the same
        // sub-pixel position as in the panel printing, so the lit value covers the printed one
        // exactly.
        g.addTransform (juce::AffineTransform::scale (kAssetScale)
                            .translated (-static_cast<float> (area.getX()), -static_cast<float> (area.getY())));
        // White is only a placeholder: the drawImageAt calls below use the alpha of these pictures
        // as a mask and fill it with the current colour.
        paintText (g, text, juce::Colours::white);
    }

    juce::Image glow (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::ImageConvolutionKernel blur (kGlowKernelSize);
    blur.createGaussianBlur (kGlowRadius);
    // The blur writes to a second picture because the sharp glyphs are still needed for the core.
    blur.applyToImage (glow, glyphs, glow.getBounds());

    juce::Graphics g (target);
    g.setColour (kLitGlow);
    g.drawImageAt (glow, area.getX(), area.getY(), true);
    // The second pass strengthens the glow without widening it: where one pass covers 50%, two
    // cover 75%.
    g.drawImageAt (glow, area.getX(), area.getY(), true);
    // The sharp core goes on last so that the glow does not tint it.
    g.setColour (kLitCore);
    g.drawImageAt (glyphs, area.getX(), area.getY(), true);
}

// Draws a frame whose top line is interrupted by the title, which is centred on that line.
void PanelArt::paintSection (juce::Graphics& g, const SectionDesign& section) const
{
    const auto frame = section.rect.reduced (kSectionInset);
    const auto font = printingFont (typeface, kTitlePointHeight, kTitleTracking);
    // The box has to be as wide as the measured text for paintText to centre it.
    const auto titleWidth = juce::GlyphArrangement::getStringWidth (font, section.title);
    const PrintedText title {
        section.title,
        juce::Rectangle<float> (titleWidth, kTitlePointHeight).withCentre ({ frame.getCentreX(), frame.getY() }),
        kTitlePointHeight,
        kTitleTracking
    };

    {
        juce::Graphics::ScopedSaveState state (g);
        // The gap is made by clipping the line, since painting over it would hide the brushed
        // metal. The saved state restores the clip before the title is printed; otherwise the
        // title would be cut away too.
        g.excludeClipRegion (title.box.expanded (kTitleGap, 0.0f).getSmallestIntegerContainer());
        g.setColour (kAmber.withAlpha (0.7f));
        g.drawRoundedRectangle (frame, kSectionCorner, kSectionLine);
    }
    paintText (g, title, kAmber);
}

void PanelArt::paintKnobSeat (juce::Graphics& g, const KnobDesign& knob) const
{
    // A shallow spot-face under each cap: slightly darker, softly edged.
    const auto radius = kSeatRadiusUnits * knob.scale;
    juce::ColourGradient seat (juce::Colours::black.withAlpha (0.22f),
                               knob.centre,
                               juce::Colours::transparentBlack,
                               knob.centre.translated (radius, 0.0f),
                               true);
    // The shade falls only from 0.22 to 0.16 over the first 80% of the radius and fades to nothing
    // in the last fifth. This gives a flat recess with a soft rim.
    seat.addColour (0.8, juce::Colours::black.withAlpha (0.16f));
    g.setGradientFill (seat);
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (knob.centre));
}

void PanelArt::paintScrew (juce::Graphics& g, juce::Point<float> centre, float turn) const
{
    const auto head = juce::Rectangle<float> (2.0f * kScrewRadius, 2.0f * kScrewRadius).withCentre (centre);

    // The shadow is drawn before the head so that only the part outside it shows.
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 4, { 1, 2 })
        .drawForPath (g,
                      [&]
                      {
                          juce::Path p;
                          p.addEllipse (head.toFloat());
                          return p;
                      }());

    // The highlight sits up and to the left of the centre, matching the direction of light in
    // baseTone.
    juce::ColourGradient body (juce::Colour (0xffe6e3de),
                               centre.translated (-0.45f * kScrewRadius, -0.5f * kScrewRadius),
                               juce::Colour (0xff4a4644),
                               centre.translated (0.7f * kScrewRadius, 0.8f * kScrewRadius),
                               true);
    body.addColour (0.45, juce::Colour (0xffa29d98));
    g.setGradientFill (body);
    g.fillEllipse (head);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (head, 0.7f);

    // Cross recess: a dark groove with a lit lower edge.
    for (auto arm = 0; arm < 2; ++arm)
    {
        const auto angle = turn + static_cast<float> (arm) * juce::MathConstants<float>::halfPi;
        // Each arm reaches 0.62 * 9 = 5.58 units from the centre, so the recess ends well inside
        // the head.
        const auto along = juce::Point<float> (std::cos (angle), std::sin (angle)) * (0.62f * kScrewRadius);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        // The light line is slightly wider and shifted down and to the right. The dark groove
        // drawn over it leaves just a thin bright edge on that side.
        g.drawLine (
            { centre - along + juce::Point<float> (0.4f, 0.6f), centre + along + juce::Point<float> (0.4f, 0.6f) },
            2.4f);
        g.setColour (juce::Colour (0xff1a1716));
        g.drawLine ({ centre - along, centre + along }, 2.2f);
    }
}

// Both texts get boxes of their measured width, as paintText needs. The wordmark's width also
// places the subtitle, so a change to its font or tracking moves both.
void PanelArt::paintBrand (juce::Graphics& g) const
{
    const auto wordmarkFont = printingFont (typeface, kWordmarkPointHeight, kWordmarkTracking);
    const juce::String wordmark ("LARCHMERE");
    const auto wordmarkWidth = juce::GlyphArrangement::getStringWidth (wordmarkFont, wordmark);
    const PrintedText mark { wordmark,
                             { kBrandLeft, kBrandTop, wordmarkWidth, kWordmarkPointHeight },
                             kWordmarkPointHeight,
                             kWordmarkTracking };
    paintText (g, mark, kInk);

    const auto subtitleFont = printingFont (typeface, kSubtitlePointHeight, kSubtitleTracking);
    // The escaped bytes form one character in UTF-8, so the encoding is named explicitly; a plain
    // char pointer would be read as ASCII.
    const auto subtitle = juce::String (juce::CharPointer_UTF8 ("TAPE ECHO  \xc2\xb7  THREE HEADS"));
    const PrintedText line { subtitle,
                             { kBrandLeft + wordmarkWidth + 18.0f,
                               mark.box.getBottom() - kSubtitlePointHeight,
                               juce::GlyphArrangement::getStringWidth (subtitleFont, subtitle),
                               kSubtitlePointHeight },
                             kSubtitlePointHeight,
                             kSubtitleTracking };
    paintText (g, line, kAmber);
}

} // namespace larchmere::art
