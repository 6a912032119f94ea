// The faceplate knob driven off screen with synthetic mouse, wheel and key
// events, bound to the real parameters through the framework's attachment,
// as the editor binds it.

#include "editor/FaceplateKnob.h"
#include "editor/FaceplateLayout.h"
#include "helpers/ComponentDriver.h"
#include "helpers/JuceTestSupport.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
using larchmere::FaceplateKnob;
using larchmere::KnobSpec;
using namespace larchmere::test;

// An unknown name gives a null image instead of a crash, so a test with a misspelt name goes on
// without that picture.
juce::Image picture (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

// Finds a knob by its main parameter only; the parameter of an alternate, such as "delayNote", is
// not matched. A miss is recorded with ADD_FAILURE, which unlike FAIL may be used in a function
// that returns a value, and the caller goes on with an empty spec.
KnobSpec specFor (const juce::String& param)
{
    const auto layout = larchmere::parseFaceplateLayout (larchmere::embeddedFaceplateLayoutText());
    for (const auto& spec : layout.knobs)
        if (spec.param == param)
            return spec;
    ADD_FAILURE() << "no knob for " << param;
    return {};
}

// One knob of the faceplate bound to its parameter, as the editor builds it.
struct KnobRig
{
    // An empty litPanel gives a knob that lights no printed value, which the lighting tests use as
    // their reference picture.
    explicit KnobRig (const juce::String& param, juce::Image litPanel = picture ("panel_lit_png"))
        : spec (specFor (param))
    {
        knob = std::make_unique<FaceplateKnob> (spec,
                                                parameter (*processor, param),
                                                picture (spec.colour == "dark" ? "cap_dark_png" : "cap_red_png"),
                                                picture ("cap_light_png"),
                                                std::move (litPanel),
                                                2.0f);
        bind (param);
    }

    // Ties the slider to a parameter, replacing any earlier tie. It must run again whenever the
    // knob's parameter changes, since the range and the reset value both belong to the parameter.
    void bind (const juce::String& param)
    {
        // The old attachment has to go first. A new one sets the slider's range and value as it is
        // built, and an old one still listening would write that value into the previous
        // parameter.
        attachment.reset();
        auto& p = parameter (*processor, param);
        attachment = std::make_unique<juce::SliderParameterAttachment> (p, *knob);
        // The slider works in the parameter's plain units, so the default is converted from 0..1
        // first. The modifier makes a single click with Alt reset the knob.
        knob->setDoubleClickReturnValue (true,
                                         p.convertFrom0to1 (p.getDefaultValue()),
                                         juce::ModifierKeys::altModifier);
    }

    // Switches the knob to its first alternate: pictures, then printing and parameter, then the
    // slider's attachment. Alternates are numbered from 1 in the knob and from 0 in the spec, so
    // alternate 1 is alternates[0], which must exist.
    void showAlternate (juce::Image altLit = picture ("panel_lit_alt_png"))
    {
        knob->setAlternatePictures (1, picture ("panel_alt_png"), std::move (altLit));
        const auto& param = spec.alternates[0]->param;
        knob->setAlternate (1, parameter (*processor, param));
        bind (param);
    }

    // The layout gives positions in panel pixels while mouse events and pictures use the knob's
    // own; subtracting the knob's origin turns one into the other.
    juce::Point<float> local (juce::Point<float> panel) const { return panel - knob->getBoundsOrigin(); }
    // Alternate 0 means the main printing; 1 and up pick from the alternates, with the same shift
    // by one as in showAlternate.
    juce::Point<float> labelCentre (int index, int alternate = 0) const
    {
        const auto& labels = alternate == 0 ? spec.labels : spec.alternates[size_t (alternate - 1)]->labels;
        return local (labels[size_t (index)].getCentre());
    }
    float normalised (const juce::String& param) { return parameter (*processor, param).getValue(); }
    // Notifies listeners, so the attached slider follows as it would under automation. No gesture
    // is opened, which keeps such changes out of the gesture counts.
    void setNormalised (const juce::String& param, float value)
    {
        auto& p = parameter (*processor, param);
        p.setValueNotifyingHost (value);
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // attachment lets go of the slider and the parameter, then the knob goes, and the processor
    // that owns the parameters outlives both.
    std::unique_ptr<LarchmereEffectsAudioProcessor> processor = makeProcessor();
    KnobSpec spec;
    std::unique_ptr<FaceplateKnob> knob;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
};

TEST (FaceplateKnob, ClickOnAPrintedValueJumpsToItInOneGesture)
{
    struct Case
    {
        // Picks the knob by its main parameter; param below is the one the click must change, and
        // differs from it when the alternate is shown.
        const char* knob;
        bool alternate;
        int label;
        const char* param;
        float normalised;
        const char* text;
    };
    // The values follow from the choices: the third of four modes lies at 2/3 and the sixth of
    // nine notes at 5/8.
    const Case cases[] = {
        { "delayMode", false, 2, "delayMode", 2.0f / 3.0f, "Reverse" },
        { "delayTime", true, 5, "delayNote", 5.0f / 8.0f, "1/4" },
        { "delayLowCut", false, 3, "delayLowCut", 0.6f, "200 Hz" },
        { "delayHeads", false, 3, "delayHeads", 1.0f, "1+2+3" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        KnobRig rig (c.knob);
        if (c.alternate)
            rig.showAlternate();
        // Created after the alternate is bound, so only the mouse's gestures are counted.
        GestureCounter gestures (parameter (*rig.processor, c.param));

        MouseDriver mouse (*rig.knob);
        mouse.press (rig.labelCentre (c.label, c.alternate ? 1 : 0));
        mouse.dragTo (mouse.pressedAt.translated (0.0f, -40.0f)); // a jump is complete on the press
        mouse.release();

        auto& p = parameter (*rig.processor, c.param);
        EXPECT_NEAR (p.getValue(), c.normalised, 1e-3f);
        EXPECT_EQ (p.getCurrentValueAsText(), c.text);
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
    }
}

// Covers the two ways a press can land, on the printing and on the cap, first by asking the knob
// directly and then by clicking and watching the value.
TEST (FaceplateKnob, PressesReachPrintedValuesWithin8PixelsAndTheCapWithin145HitRadii)
{
    KnobRig rig ("delayTime");
    const auto& box = rig.spec.labels.front(); // "20", below left of the cap
    const auto centre = rig.spec.centre;

    // Printed values are found from the exact (fractional) mouse position.
    struct LabelCase
    {
        const char* what;
        juce::Point<float> panel;
        int label;
    };
    // A label of -1 means that no printed value is in reach, which is also the answer on the cap
    // itself.
    const LabelCase labelCases[] = {
        { "8 px left of the box", { box.getX() - 8.0f, box.getCentreY() }, 0 },
        { "8.1 px left of the box", { box.getX() - 8.1f, box.getCentreY() }, -1 },
        { "inside the box", box.getCentre(), 0 },
        { "on the cap", centre, -1 },
    };
    for (const auto& c : labelCases)
        EXPECT_EQ (rig.knob->labelIndexAt (rig.local (c.panel)), c.label) << c.what;

    // The hit test sees whole pixels: 54 px below the centre is inside the
    // 54.87-pixel grab circle, 55 px is not; a printed value farther out
    // still takes presses.
    struct HitCase
    {
        const char* what;
        juce::Point<float> panel;
        bool hits;
    };
    const HitCase hitCases[] = {
        { "54 px below the centre", centre.translated (0.0f, 54.0f), true },
        { "55 px below the centre", centre.translated (0.0f, 55.0f), false },
        { "on \"20\", 62 px from the centre", box.getCentre(), true },
    };
    // Makes sure that the grab circle does not reach this label; otherwise the last row could pass
    // without the printing taking any presses.
    ASSERT_GT (box.getCentre().getDistanceFrom (centre), 1.45f * rig.spec.hitRadius);
    for (const auto& c : hitCases)
    {
        const auto p = rig.local (c.panel);
        EXPECT_EQ (rig.knob->hitTest (juce::roundToInt (p.x), juce::roundToInt (p.y)), c.hits) << c.what;
    }

    // 8 px away the press jumps to "20"; 8.1 px away it starts a drag, which
    // leaves the value alone until the mouse moves.
    rig.setNormalised ("delayTime", 0.5f);
    // The start at 0.5 keeps the two outcomes apart, because "20" is the bottom of the range and a
    // jump there gives 0.
    MouseDriver mouse (*rig.knob);
    mouse.click (rig.local ({ box.getX() - 8.1f, box.getCentreY() }));
    EXPECT_FLOAT_EQ (rig.normalised ("delayTime"), 0.5f);
    mouse.click (rig.local ({ box.getX() - 8.0f, box.getCentreY() }));
    EXPECT_NEAR (rig.normalised ("delayTime"), 0.0f, 1e-6f);
}

TEST (FaceplateKnob, BetweenTwoPrintedValuesTheNearerCentreWins)
{
    // Two boxes 10 px apart: a point 5 px from both belongs to the one whose
    // centre is nearer, whatever their order.
    KnobSpec spec;
    spec.param = "delayMode";
    spec.centre = { 200.0f, 200.0f };
    // The cap is small and far from the boxes, so it plays no part in the result.
    spec.hitRadius = 10.0f;
    spec.scale = 0.86f;
    const juce::Rectangle<float> small (100.0f, 100.0f, 10.0f, 10.0f), tall (120.0f, 100.0f, 10.0f, 30.0f);

    // Both orders are tried so that a search which simply keeps the first label in reach would
    // fail one of them.
    for (const auto& order : { std::vector { small, tall }, std::vector { tall, small } })
    {
        spec.labels = order;
        auto processor = makeProcessor();
        FaceplateKnob knob (spec, parameter (*processor, "delayMode"), {}, {}, {}, 2.0f);
        const auto smallIndex = order.front() == small ? 0 : 1;
        // From (115, 105) the small box's centre is 10 px away and the tall one's 14.1.
        EXPECT_EQ (knob.labelIndexAt (juce::Point<float> (115.0f, 105.0f) - knob.getBoundsOrigin()), smallIndex);
        // Twenty pixels lower the tall box's centre is still 14.1 px away but the small one's is
        // 22.4, so the answer turns over.
        EXPECT_EQ (knob.labelIndexAt (juce::Point<float> (115.0f, 125.0f) - knob.getBoundsOrigin()), 1 - smallIndex);
    }
}

// Movement to the right and movement up are added together before they are compared with the
// travel.
TEST (FaceplateKnob, DragsCover220PixelsOr1100WithShiftInOneGesture)
{
    struct Case
    {
        const char* what;
        const char* param;
        juce::ModifierKeys keys, button;
        juce::Point<float> step;
        int steps;
        float expected;
    };
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto right = juce::ModifierKeys::rightButtonModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    // Eleven steps of 10 right and 10 up make 220 pixels: the whole range, or 220 / 1100 = 0.2
    // with Shift. The right button makes the same movement and must leave the value at 0. On the
    // stepped knob 55 / 220 = 0.25 lies past 1/6, the middle between the first two choices, so it
    // lands on 1/3, whereas one step of 5 / 220 = 0.023 would snap back to 0.
    const Case cases[] = {
        { "110 up and 110 right", "delayFeedback", {}, left, { 10.0f, -10.0f }, 11, 1.0f },
        { "the same with Shift", "delayFeedback", shift, left, { 10.0f, -10.0f }, 11, 0.2f },
        { "down and left stop at the bottom", "delayFeedback", {}, left, { -10.0f, 10.0f }, 11, 0.0f },
        { "the right button", "delayFeedback", {}, right, { 10.0f, -10.0f }, 11, 0.0f },
        // Steps smaller than a choice add up instead of being snapped away.
        { "small steps on a stepped knob", "delayHeads", {}, left, { 0.0f, -5.0f }, 11, 1.0f / 3.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KnobRig rig (c.param);
        rig.setNormalised (c.param, 0.0f);
        GestureCounter gestures (parameter (*rig.processor, c.param));

        MouseDriver mouse (*rig.knob, c.keys, c.button);
        // Starts on the cap, away from the printing, since a press on a printed value would jump
        // and not drag.
        auto at = rig.local (rig.spec.centre);
        mouse.press (at);
        for (int i = 0; i < c.steps; ++i)
            mouse.dragTo (at += c.step);
        mouse.release();

        EXPECT_NEAR (rig.normalised (c.param), c.expected, 1e-3f);
        // One pair is expected in every row, also where the value ends where it began.
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
    }
}

// The printing takes priority over the reset: Alt on a printed value still jumps to it.
TEST (FaceplateKnob, AltClickResetsAwayFromThePrintingAndJumpsOnIt)
{
    const auto alt = juce::ModifierKeys::altModifier;
    struct Case
    {
        const char* what;
        bool onLabel;
        float expected;
    };
    const Case cases[] = { { "on the cap", false, 0.25f /* the 25 % default */ }, { "on \"75\"", true, 0.75f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KnobRig rig ("delayFeedback");
        // Differs from both expected results, so a click that did nothing would be noticed.
        rig.setNormalised ("delayFeedback", 0.9f);
        GestureCounter gestures (parameter (*rig.processor, "delayFeedback"));

        MouseDriver mouse (*rig.knob, alt);
        mouse.click (c.onLabel ? rig.labelCentre (3) : rig.local (rig.spec.centre));

        EXPECT_NEAR (rig.normalised ("delayFeedback"), c.expected, 1e-4f);
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
    }
}

TEST (FaceplateKnob, ArrowKeysMoveOneStepOrTwoPercentOrAFineStepWithShift)
{
    struct Case
    {
        const char* param;
        int key;
        juce::ModifierKeys mods;
        float from, to;
    };
    const auto shift = juce::ModifierKeys::shiftModifier;
    // A plain arrow moves one choice on a stepped knob and 0.02 on the others. With Shift the fine
    // step is 0.004 of the range, 0.096 dB of the gain's 24; where that is smaller than the
    // parameter's own step, the knob moves by one such step so the key is never without effect.
    // The ends clamp: 0.99 + 0.02 stops at 1.
    const Case cases[] = {
        { "delayHeads", juce::KeyPress::upKey, {}, 1.0f / 3.0f, 2.0f / 3.0f },
        { "delayHeads", juce::KeyPress::leftKey, {}, 1.0f / 3.0f, 0.0f },
        { "delayHeads", juce::KeyPress::downKey, {}, 0.0f, 0.0f },
        { "delayTone", juce::KeyPress::upKey, {}, 0.5f, 0.52f },
        { "outputGain", juce::KeyPress::rightKey, shift, 0.5f, 0.5f + 0.1f / 24.0f }, // 0.096 dB snaps to 0.1
        { "outputGain", juce::KeyPress::downKey, shift, 0.5f, 0.5f - 0.1f / 24.0f },
        // Whole percents and tenths of tone: Shift moves one of their own steps.
        { "delayFeedback", juce::KeyPress::upKey, shift, 0.5f, 0.51f },
        { "delayTone", juce::KeyPress::downKey, shift, 0.5f, 0.49f },
        { "delayFeedback", juce::KeyPress::upKey, {}, 0.99f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.param) + " key " + juce::String (c.key));
        KnobRig rig (c.param);
        rig.setNormalised (c.param, c.from);
        GestureCounter gestures (parameter (*rig.processor, c.param));

        // The key counts as handled, with its one gesture, even when the knob is already at the
        // end and the value cannot move.
        EXPECT_TRUE (rig.knob->keyPressed (juce::KeyPress (c.key, c.mods, 0)));
        EXPECT_NEAR (rig.normalised (c.param), c.to, 1e-4f);
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
        // The slider follows the parameter at once, so the cap is drawn there.
        EXPECT_NEAR (rig.knob->currentFraction(), c.to, 1e-4);
    }

    KnobRig rig ("delayTone");
    // Keys the knob has no use for are reported as unhandled, which lets the framework offer them
    // elsewhere.
    EXPECT_FALSE (rig.knob->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
}

// The wheel has to keep its own unsnapped position between events, since a single step is too
// small to reach the next choice.
TEST (FaceplateKnob, SmallWheelStepsAddUpOnAChoice)
{
    KnobRig rig ("delayMode");
    rig.setNormalised ("delayMode", 0.0f);
    GestureCounter gestures (parameter (*rig.processor, "delayMode"));
    const juce::MouseEvent at = mouseEvent (*rig.knob, rig.local (rig.spec.centre), rig.local (rig.spec.centre), {});

    // 0.6 × 0.05 = 0.03 per step; the choice changes once past 1/6.
    int steps = 0;
    // Any value above 0.1 means the choice has changed, the next one being 1/3. The limit of 20
    // ends the loop if the wheel has no effect.
    while (rig.normalised ("delayMode") < 0.1f && steps < 20)
    {
        rig.knob->mouseWheelMove (at, wheelStep (0.05f));
        ++steps;
    }
    // Five steps reach 0.15, short of 1/6 = 0.167; the sixth reaches 0.18.
    EXPECT_EQ (steps, 6);
    EXPECT_NEAR (rig.normalised ("delayMode"), 1.0f / 3.0f, 1e-6f);
    // Each wheel event is a gesture of its own, including those that leave the choice as it was.
    EXPECT_EQ (gestures.begins, steps);
    EXPECT_EQ (gestures.ends, steps);

    // A sideways scroll to the left turns it down like a scroll down.
    rig.knob->mouseWheelMove (at, wheelStep (0.0f, 0.05f));
    // One step is enough because the wheel goes on from its unsnapped 0.18, and 0.15 is nearer to
    // 0. Had it restarted from the choice's own 1/3, it would reach 0.30 and the choice would
    // stay.
    EXPECT_FLOAT_EQ (rig.normalised ("delayMode"), 0.0f);

    // Whole notches of a mouse wheel (0.195 each on X11, 0.117 of the
    // travel) add up too: the second one reaches the next choice.
    KnobRig notches ("delayMode");
    notches.setNormalised ("delayMode", 0.0f);
    notches.knob->mouseWheelMove (at, wheelStep (0.195f));
    EXPECT_FLOAT_EQ (notches.normalised ("delayMode"), 0.0f);
    // Now 0.234, past 1/6; the first notch alone stood at 0.117.
    notches.knob->mouseWheelMove (at, wheelStep (0.195f));
    EXPECT_NEAR (notches.normalised ("delayMode"), 1.0f / 3.0f, 1e-6f);
}

TEST (FaceplateKnob, WheelStartsFromTheNewBindingAfterTheAlternateChanges)
{
    KnobRig rig ("delayTime");
    rig.setNormalised ("delayTime", 0.5f);
    rig.setNormalised ("delayNote", 0.5f); // "1/8D"
    const juce::MouseEvent at = mouseEvent (*rig.knob, rig.local (rig.spec.centre), rig.local (rig.spec.centre), {});

    // The TIME wheel leaves its position at 0.51 (0.6 × 1/60 from 0.5), within
    // reach of the note's 0.5; a wheel that went on from there would push the
    // note to 0.57, past the middle between "1/8D" and "1/4". From the note's
    // own 0.5 the first step reaches only 0.56 and the second 0.62.
    rig.knob->mouseWheelMove (at, wheelStep (1.0f / 60.0f));
    // Fatal, because the rest of the test means something only if the wheel has left a position
    // behind at 0.51.
    ASSERT_NEAR (rig.normalised ("delayTime"), 0.51f, 1e-4f);

    rig.showAlternate();
    rig.knob->mouseWheelMove (at, wheelStep (0.1f));
    // The nine notes lie 1/8 apart, so the choice changes at 0.5625, which 0.56 just misses.
    EXPECT_FLOAT_EQ (rig.normalised ("delayNote"), 0.5f);
    rig.knob->mouseWheelMove (at, wheelStep (0.1f));
    EXPECT_FLOAT_EQ (rig.normalised ("delayNote"), 0.625f);
}

TEST (FaceplateKnob, ReportsItsParameterToAccessibilityAndTakesATypedValue)
{
    KnobRig rig ("delayFeedback");
    // The title is the readable name given to accessibility; the component's name is the
    // parameter's ID, as the test of setAlternate shows.
    EXPECT_EQ (rig.knob->getTitle(), "Feedback");
    EXPECT_TRUE (rig.knob->getWantsKeyboardFocus());

    // The handler is made directly, so the knob needs no window on screen.
    auto handler = rig.knob->createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getCurrentValueAsString(), parameter (*rig.processor, "delayFeedback").getCurrentValueAsText());

    GestureCounter gestures (parameter (*rig.processor, "delayFeedback"));
    // The text is read as a plain value, 60 percent here and not a fraction, and setting it counts
    // as one complete gesture.
    value->setValueAsString ("60");
    EXPECT_NEAR (plainValue (*rig.processor, "delayFeedback"), 60.0f, 1e-3f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

// The pointer is the cream line on the cap, about 10 to 30 panel pixels from
// the centre: where it points the cap is much brighter than the same spot
// with the knob turned elsewhere.
float brightnessAt (const juce::Image& image, juce::Point<float> centre, float degrees)
{
    const auto angle = juce::degreesToRadians (degrees);
    // Angles run clockwise from straight up and y grows downwards, hence the minus: 0° gives (0,
    // -20) and 90° gives (20, 0). A radius of 20 samples the middle of the line.
    const auto p = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * 20.0f;
    return brightness (image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y)));
}

TEST (FaceplateKnob, CapPointsAtTheValue)
{
    KnobRig rig ("delayFeedback");
    const auto centre = rig.local (rig.spec.centre);
    for (const auto fraction : { 0.0f, 0.3f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (fraction);
        // The travel is 270° centred on straight up: 0 points to -135°, 0.3 to -54°, 0.5 to 0° and
        // 1 to 135°.
        const auto pointer = fraction * 270.0f - 135.0f;
        rig.setNormalised ("delayFeedback", fraction);
        const auto there = render (*rig.knob);
        // Half the range away, in whichever direction stays within 0..1, turns the pointer by 135°
        // and well clear of the sampled spot.
        rig.setNormalised ("delayFeedback", fraction < 0.5f ? fraction + 0.5f : fraction - 0.5f);
        const auto elsewhere = render (*rig.knob);
        EXPECT_GT (brightnessAt (there, centre, pointer), 0.6f);
        EXPECT_GT (brightnessAt (there, centre, pointer) - brightnessAt (elsewhere, centre, pointer), 0.3f);
    }
}

// How many pixels of a printed value's box differ between two pictures.
int differingPixelsIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<float> box)
{
    int count = 0;
    // The box is rounded outward to whole pixels and then cut to the first picture, so both
    // pictures need to be the same size.
    const auto area = box.getSmallestIntegerContainer().getIntersection (a.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

TEST (FaceplateKnob, LightsThePrintedValueNearestThePointer)
{
    KnobRig rig ("delayFeedback");
    // The same knob without a lit panel: with equal values, the lit printing is the only thing
    // that can differ between the two pictures.
    KnobRig dark ("delayFeedback", juce::Image());
    // Lies between two printed values on purpose, to show that the nearest one is lit and not just
    // an exact match.
    rig.setNormalised ("delayFeedback", 0.55f); // nearest "50", label 2
    dark.setNormalised ("delayFeedback", 0.55f);
    const auto lit = render (*rig.knob);
    const auto unlit = render (*dark.knob);
    for (int i = 0; i < int (rig.spec.labels.size()); ++i)
    {
        const auto lightened =
            differingPixelsIn (lit, unlit, rig.spec.labels[size_t (i)] - rig.knob->getBoundsOrigin());
        // The other labels must match to the pixel, so light spilling over from the chosen one
        // would fail too.
        if (i == 2)
            EXPECT_GT (lightened, 10);
        else
            EXPECT_EQ (lightened, 0) << "label " << i;
    }
}

TEST (FaceplateKnob, WithTheAlternateShownTheLitValueComesFromTheAlternatePrinting)
{
    // The main lit panel is solid red: none of it may show while the
    // alternate is active.
    juce::Image red (juce::Image::ARGB, 3200, 1440, true);
    red.clear (red.getBounds(), juce::Colours::red);
    KnobRig rig ("delayTime", red);
    KnobRig dark ("delayTime", red);
    // Set while the main parameter is still bound; showAlternate then attaches the slider to the
    // note, which already has this value.
    for (auto* r : { &rig, &dark })
        r->setNormalised ("delayNote", 5.0f / 8.0f); // "1/4", alternate label 5
    rig.showAlternate();
    // Both rigs have the red main panel, and only this one lacks the alternate's lit panel, so the
    // comparison isolates the alternate printing.
    dark.showAlternate (juce::Image());

    const auto lit = render (*rig.knob);
    const auto unlit = render (*dark.knob);
    const auto& labels = rig.spec.alternates[0]->labels;
    for (int i = 0; i < int (labels.size()); ++i)
    {
        const auto lightened = differingPixelsIn (lit, unlit, labels[size_t (i)] - rig.knob->getBoundsOrigin());
        if (i == 5)
            EXPECT_GT (lightened, 10);
        else
            EXPECT_EQ (lightened, 0) << "label " << i;
    }
    // Fatal on purpose: one stray pixel proves the point, and going on could report thousands.
    for (int y = 0; y < lit.getHeight(); ++y)
        for (int x = 0; x < lit.getWidth(); ++x)
            ASSERT_NE (lit.getPixelAt (x, y), juce::Colours::red) << x << ", " << y;
}

TEST (FaceplateKnob, SetAlternateRenamesTheKnobAndFallsBackWhenTheAlternateIsMissing)
{
    KnobRig rig ("delayTime");
    // Only the knob itself is told here, without pictures or a new attachment, so the number and
    // the name must come from setAlternate alone.
    rig.knob->setAlternate (1, parameter (*rig.processor, "delayNote"));
    EXPECT_EQ (rig.knob->getCurrentAlternate(), 1);
    EXPECT_EQ (rig.knob->getName(), "delayNote");
    // An alternate the layout does not have falls back to 0, the main printing, so the parameter
    // passed along is the main one.
    rig.knob->setAlternate (2, parameter (*rig.processor, "delayTime")); // not in this layout
    EXPECT_EQ (rig.knob->getCurrentAlternate(), 0);
    EXPECT_EQ (rig.knob->getName(), "delayTime");
}
} // namespace
