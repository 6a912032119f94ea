// The embedded faceplate pictures and typeface: each decodes at the size the
// editor draws it at, the pictures agree with the layout document, and
// unknown names yield nothing.

#include "editor/FaceplateLayout.h"
#include "editor/FaceplateLookAndFeel.h"

#include "BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
juce::Image loadEmbedded (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)) : juce::Image();
}

const larchmere::FaceplateLayout& layout()
{
    static const auto parsed = larchmere::parseFaceplateLayout (larchmere::embeddedFaceplateLayoutText());
    return parsed;
}

const larchmere::KnobSpec& timeKnob()
{
    const auto& knobs = layout().knobs;
    return *std::find_if (knobs.begin(), knobs.end(), [] (const auto& k) { return k.param == "delayTime"; });
}

// Picture pixels covered by a panel rectangle.
juce::Rectangle<int> pictureArea (juce::Rectangle<float> panelArea)
{
    return (panelArea * layout().assetScale).getSmallestIntegerContainer();
}

int countOpaque (const juce::Image& image, juce::Rectangle<int> area, juce::uint8 threshold = 128)
{
    int count = 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
            count += pixels.getPixelColour (x, y).getAlpha() >= threshold ? 1 : 0;
    return count;
}

float brightness (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getPerceivedBrightness();
}
} // namespace

TEST (FaceplateResources, EveryPictureDecodesAtItsSize)
{
    struct Expected
    {
        const char* name;
        int width, height;
        bool alpha;
    };
    const Expected pictures[] = {
        { "panel_bg_jpg", 3200, 1440, false },
        { "panel_lit_png", 3200, 1440, true },
        { "panel_alt_png", 3200, 1440, true },
        { "panel_lit_alt_png", 3200, 1440, true },
        { "cap_red_png", 258, 258, true },
        { "cap_dark_png", 258, 258, true },
        { "cap_blue_png", 258, 258, true },
        { "cap_knurl_png", 174, 174, true },
        { "cap_light_png", 150, 150, true },
        { "toggle_vertical_png", 6000, 240, true },
        { "toggle_horizontal_png", 6000, 240, true },
    };

    for (const auto& expected : pictures)
    {
        SCOPED_TRACE (expected.name);
        const auto image = loadEmbedded (expected.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), expected.width);
        EXPECT_EQ (image.getHeight(), expected.height);
        EXPECT_EQ (image.hasAlphaChannel(), expected.alpha);
    }
}

TEST (FaceplateResources, UnknownNamesYieldNothing)
{
    for (const auto* name : { "panel_alt2_png",
                              "panel_lit_alt2_png",
                              "panel_alt3_png",
                              "panel_lit_alt3_png",
                              "panel_alt4_png",
                              "panel_lit_alt4_png",
                              "panel_bg.jpg",
                              "ArchivoNarrow-Bold.ttf",
                              "" })
    {
        SCOPED_TRACE (name);
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}

TEST (FaceplateResources, TypefaceIsArchivoNarrowBoldWithEveryPrintedCharacter)
{
    const auto typeface = larchmere::FaceplateLookAndFeel::createEmbeddedTypeface();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Archivo Narrow");
    EXPECT_EQ (typeface->getStyle(), "Bold");

    // Every printed value of the layout, the middle dots of HEADS included,
    // has a glyph of its own (a missing one would fall back to another font).
    const juce::Font font (juce::FontOptions (typeface).withHeight (11.0f));
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    for (const auto* text : { "0123456789",
                              "/TDk.-+",
                              "OFF",
                              "TAPE",
                              "PING-PONG",
                              "REVERSE",
                              "OCTAVE",
                              "1\xc2\xb7"
                              "2\xc2\xb7"
                              "3" })
    {
        const auto string = juce::String (juce::CharPointer_UTF8 (text));
        glyphs.clearQuick();
        typeface->getGlyphPositions (font.getMetricsKind(), string, glyphs, offsets);
        EXPECT_FALSE (glyphs.contains (0)) << text;
    }
}

TEST (FaceplateResources, CapPointersPointStraightUp)
{
    // The pointer is the lightest mark on each cap: bright above the centre,
    // and nowhere else at the same distance.
    for (const auto* name : { "cap_red_png", "cap_dark_png", "cap_blue_png", "cap_knurl_png" })
    {
        SCOPED_TRACE (name);
        const auto cap = loadEmbedded (name);
        const auto centre = cap.getWidth() / 2;
        const auto radius = cap.getWidth() / 4;
        const auto up = brightness (cap, centre, centre - radius);
        const auto down = brightness (cap, centre, centre + radius);
        const auto left = brightness (cap, centre - radius, centre);
        const auto right = brightness (cap, centre + radius, centre);
        const auto darkest = std::min ({ up, down, left, right });
        const auto brightest = std::max ({ down, left, right });
        if (juce::String (name) == "cap_knurl_png")
            EXPECT_LT (up, std::min ({ down, left, right }) - 0.3f); // a black mark on bright metal
        else
            EXPECT_GT (up, brightest + 0.3f) << darkest;
    }
}

TEST (FaceplateResources, LeverStripsRunFromOneEndOfTheTravelToTheOther)
{
    // Compares where the opaque lever sits in the first and last frames:
    // above the centre then below it (vertical), left then right (horizontal).
    const auto opaqueIn = [] (const juce::Image& strip, int frame, juce::Rectangle<int> part)
    { return countOpaque (strip, part.translated (frame * strip.getHeight(), 0), 250); };
    const auto vertical = loadEmbedded ("toggle_vertical_png");
    const auto horizontal = loadEmbedded ("toggle_horizontal_png");
    const auto size = vertical.getHeight();
    const auto last = vertical.getWidth() / size - 1;
    const juce::Rectangle<int> above (size / 3, 0, size / 3, size / 4),
        below (size / 3, 3 * size / 4, size / 3, size / 4);
    const juce::Rectangle<int> left (0, size / 3, size / 4, size / 3),
        right (3 * size / 4, size / 3, size / 4, size / 3);

    EXPECT_EQ (last, 24);
    EXPECT_GT (opaqueIn (vertical, 0, above), opaqueIn (vertical, 0, below) + 100);
    EXPECT_GT (opaqueIn (vertical, last, below), opaqueIn (vertical, last, above) + 100);
    EXPECT_GT (opaqueIn (horizontal, 0, left), opaqueIn (horizontal, 0, right) + 100);
    EXPECT_GT (opaqueIn (horizontal, last, right), opaqueIn (horizontal, last, left) + 100);
}

TEST (FaceplateResources, LitPicturesGlowInsideEveryLabelBoxAndNowhereElse)
{
    const auto lit = loadEmbedded ("panel_lit_png");
    const auto litAlternate = loadEmbedded ("panel_lit_alt_png");

    auto litPixels = 0;
    for (const auto& knob : layout().knobs)
        for (const auto& label : knob.labels)
        {
            const auto inside = countOpaque (lit, pictureArea (label));
            EXPECT_GT (inside, 20) << knob.param << " " << label.toString();
            litPixels += countOpaque (lit, pictureArea (label.expanded (2.0f)), 1);
        }
    // Nothing glows outside the boxes a knob copies from (grown by 2).
    EXPECT_EQ (countOpaque (lit, lit.getBounds(), 1), litPixels);

    for (const auto& label : timeKnob().alternates[0]->labels)
        EXPECT_GT (countOpaque (litAlternate, pictureArea (label)), 20) << label.toString();
}

TEST (FaceplateResources, AlternatePrintingIsOpaqueInEveryPatchAndTransparentElsewhere)
{
    const auto alternate = loadEmbedded ("panel_alt_png");
    const auto& patches = timeKnob().alternates[0]->patches;

    auto patchPixels = 0;
    juce::RectangleList<int> covered;
    for (const auto& patch : patches)
    {
        // A patch laid over the panel must hide the main printing completely.
        const auto area = pictureArea (patch);
        EXPECT_EQ (countOpaque (alternate, area, 255), area.getWidth() * area.getHeight()) << patch.toString();
        covered.add (area); // keeps the list free of overlaps
    }
    for (const auto& area : covered)
        patchPixels += area.getWidth() * area.getHeight();
    EXPECT_EQ (countOpaque (alternate, alternate.getBounds(), 1), patchPixels);
}

TEST (FaceplateResources, AlternatePatchesMatchThePanelWhereThePrintingsAgree)
{
    // The note scale shares its end ticks with the millisecond scale, and
    // the metal around the ticks is the same: a patch there shows the panel
    // unchanged (JPEG noise aside), so switching SYNC leaves no visible seams.
    const auto panel = loadEmbedded ("panel_bg_jpg");
    const auto alternate = loadEmbedded ("panel_alt_png");
    const auto& patches = timeKnob().alternates[0]->patches;
    const auto& first = patches.front(); // the tick at the start of the travel

    double difference = 0.0;
    int pixels = 0;
    const auto area = pictureArea (first);
    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x, ++pixels)
            difference += std::abs (panel.getPixelAt (x, y).getPerceivedBrightness() -
                                    alternate.getPixelAt (x, y).getPerceivedBrightness());

    // 0.03 of full brightness on average: well above JPEG's error at this
    // quality, well below a tick that is drawn in one picture and not the other.
    EXPECT_LT (difference / pixels, 0.03);
}
