// The ring round DUCK: how the displayed depth follows the engine, when the
// ring is repainted, and what it draws; and the faceplate it is drawn on.

#include "editor/DuckDisplay.h"
#include "editor/Faceplate.h"
#include "helpers/ComponentDriver.h"
#include "helpers/JuceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using larchmere::DuckDisplay;
using namespace larchmere::test;

struct DuckRig
{
    explicit DuckRig (float duckDb = -20.0f) { setPlainValue (*processor, "delayDuck", duckDb); }

    std::unique_ptr<LarchmereEffectsAudioProcessor> processor = makeProcessor();
    larchmere::FaceplateLayout layout = larchmere::parseFaceplateLayout (larchmere::embeddedFaceplateLayoutText());
    DuckDisplay display { layout, processor->parameters };
};

TEST (DuckDisplay, RisesWithA10MillisecondAndFallsWithA150MillisecondTimeConstant)
{
    const auto tick = 1.0f / 30.0f;
    struct Case
    {
        const char* what;
        float from, published, power, expected;
    };
    const Case cases[] = {
        { "rise", 0.0f, 1.0f, 1.0f, 1.0f - std::exp (-tick / 0.01f) },
        { "fall", 1.0f, 0.0f, 1.0f, std::exp (-tick / 0.15f) },
        { "bypassed: falls as if nothing ducked", 1.0f, 1.0f, 0.0f, std::exp (-tick / 0.15f) },
        { "half power", 0.0f, 0.8f, 0.5f, 0.4f * (1.0f - std::exp (-tick / 0.01f)) },
        { "not a number shows as 0", 1.0f, std::nanf (""), 1.0f, std::exp (-tick / 0.15f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DuckRig rig;
        for (int i = 0; i < 200 && std::abs (rig.display.getDisplayedDepth() - c.from) > 1e-6f; ++i)
            rig.display.update (c.from, 1.0f);
        ASSERT_NEAR (rig.display.getDisplayedDepth(), c.from, 1e-6f);

        rig.display.update (c.published, c.power);
        EXPECT_NEAR (rig.display.getDisplayedDepth(), c.expected, 1e-5f);
    }
}

TEST (DuckDisplay, RepaintsTheRingOnlyWhenTheDepthOrTheKnobMoved)
{
    DuckRig rig;
    EXPECT_TRUE (rig.display.update (0.0f, 1.0f)); // the first tick draws the ring
    EXPECT_FALSE (rig.display.update (0.0f, 1.0f));

    // 0.003 moves the display by 0.0029 in one rising tick; 0.002 by 0.0019.
    EXPECT_FALSE (rig.display.update (0.002f, 1.0f));
    DuckRig moving;
    moving.display.update (0.0f, 1.0f);
    EXPECT_TRUE (moving.display.update (0.003f, 1.0f));

    setPlainValue (*rig.processor, "delayDuck", -30.0f);
    EXPECT_TRUE (rig.display.update (0.002f, 1.0f));
    EXPECT_FALSE (rig.display.update (0.002f, 1.0f));

    // The square of 104 × scale round the DUCK knob, rounded outward.
    EXPECT_EQ (rig.display.getRingArea(), juce::Rectangle<int> (871, 482, 91, 90));
}

TEST (DuckDisplay, WithoutADuckKnobItStaysIdle)
{
    auto processor = makeProcessor();
    larchmere::FaceplateLayout layout; // no knobs
    DuckDisplay display (layout, processor->parameters);
    EXPECT_FALSE (display.isActive());
    EXPECT_FALSE (display.update (1.0f, 1.0f));
    EXPECT_FLOAT_EQ (display.getDisplayedDepth(), 0.0f);
}

// Brightness of the ring at an angle (clockwise from straight up) on its
// circle, drawn on black.
struct RingPicture
{
    explicit RingPicture (const DuckDisplay& display)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        display.paint (g);
    }

    float at (float degrees, float radius = 46.5f * 0.86f) const
    {
        const auto a = juce::degreesToRadians (degrees);
        const auto p = centre + juce::Point<float> (std::sin (a), -std::cos (a)) * radius;
        return brightness (image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y)));
    }

    juce::Image image { juce::Image::RGB, 1600, 720, true };
    juce::Point<float> centre { 916.59f, 527.0f };
};

void settle (DuckDisplay& display, float depth)
{
    for (int i = 0; i < 100; ++i)
        display.update (depth, 1.0f);
}

TEST (DuckDisplay, DrawsNoRingAtZeroFaintCirclesWhenOnAndAnArcAsLongAsTheDepth)
{
    DuckRig off (0.0f); // DUCK at "0"
    settle (off.display, 1.0f);
    EXPECT_EQ (RingPicture (off.display).at (0.0f), 0.0f);

    // Ducking on but nothing ducked: only the faint blue circles.
    DuckRig idle;
    settle (idle.display, 0.0f);
    const RingPicture circles (idle.display);
    EXPECT_GT (circles.at (0.0f), 0.05f);
    EXPECT_LT (circles.at (0.0f), 0.5f);

    // Depth 1: the whole 270° from the "-40" end to the "0" end, bright.
    DuckRig full;
    settle (full.display, 1.0f);
    const RingPicture arc (full.display);
    for (const auto degrees : { -130.0f, -90.0f, 0.0f, 90.0f, 130.0f })
        EXPECT_GT (arc.at (degrees), 0.7f) << degrees;
    EXPECT_LT (arc.at (180.0f), 0.5f); // the gap at the bottom

    // Half way: the arc grows anticlockwise from "0" at 135° back to 0°.
    DuckRig half;
    settle (half.display, 0.5f);
    const RingPicture halfArc (half.display);
    EXPECT_GT (halfArc.at (90.0f), 0.7f);
    EXPECT_GT (halfArc.at (10.0f), 0.7f);
    EXPECT_LT (halfArc.at (-90.0f), 0.5f);
}

TEST (Faceplate, DrawsThePhotographThenTheCallbackThenControlsThenItsLight)
{
    juce::Image photograph (juce::Image::RGB, 32, 18, true);
    photograph.clear (photograph.getBounds(), juce::Colours::white);
    larchmere::Faceplate faceplate (photograph);
    faceplate.setBounds (0, 0, 160, 90);
    EXPECT_TRUE (faceplate.isOpaque());

    faceplate.paintCallback = [] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 10, 10);
    };
    juce::Component control;
    control.setBounds (100, 60, 20, 30);
    faceplate.addAndMakeVisible (control);
    struct White : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    } white;
    white.setBounds (100, 60, 20, 30);
    faceplate.addAndMakeVisible (white);

    const auto image = render (faceplate);
    EXPECT_GT (image.getPixelAt (5, 5).getRed(), 200); // the callback over the photograph
    EXPECT_LT (image.getPixelAt (5, 5).getGreen(), 40);
    // Vignette and bottom shade darken the white control near the bottom
    // corner more than the photograph at the top centre.
    EXPECT_LT (image.getPixelAt (118, 88).getRed(), 235);
    EXPECT_GT (image.getPixelAt (80, 5).getRed(), image.getPixelAt (118, 88).getRed());
}
} // namespace
