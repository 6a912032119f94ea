// The layout parser, on the embedded faceplate document and on broken ones.

#include "editor/FaceplateLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using larchmere::FaceplateLayout;
using larchmere::parseFaceplateLayout;

namespace
{
// Coordinates are written with two decimals.
constexpr float kWrittenPrecision = 0.006f;

// Returns one parsed copy shared by the tests that look at the embedded document. It is const, so
// no test can change what the next one sees; tests that need other text call the parser
// themselves.
const FaceplateLayout& embeddedLayout()
{
    // A function-local static is initialised once, on the first call, so whichever test asks first
    // pays for the parse, in whatever order the tests run.
    static const auto layout = parseFaceplateLayout (larchmere::embeddedFaceplateLayoutText());
    return layout;
}

// Distance from a label's centre to the pointer's ray at the label's
// fraction of the 270-degree travel.
float distanceFromPointerRay (juce::Point<float> knobCentre, juce::Rectangle<float> label, float fraction)
{
    // The travel is centred on straight up: fraction 0 gives -135 degrees, 0.5 gives 0 and 1 gives
    // 135.
    const auto angle = juce::degreesToRadians (-135.0f + 270.0f * fraction);
    // Screen y grows downwards, hence the minus sign: angle 0 becomes (0, -1), which is up, and
    // -135 degrees becomes about (-0.71, 0.71), down and to the left.
    const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
    const auto offset = label.getCentre() - knobCentre;
    // The dot product with a unit vector is how far the label lies along the ray; a negative
    // result puts it behind the knob.
    const auto along = offset.x * direction.x + offset.y * direction.y;
    // The pointer's line also runs out behind the knob, so a label on the opposite side would
    // measure close to 0 from it. Returning the full distance to the knob's centre makes such a
    // label fail instead.
    if (along <= 0.0f)
        return offset.getDistanceFromOrigin();
    // The cross product with a unit vector is the sideways distance from the ray. Pointing
    // straight up, an offset of (0.5, -60) gives 0.5 * -1 - -60 * 0 = -0.5, so the label is 0.5
    // off.
    return std::abs (offset.x * direction.y - offset.y * direction.x);
}

// Labels must be listed in the order of the travel, evenly spaced, with the first at its start and
// the last at its end. A failed ASSERT in here returns from this helper alone, so the calling test
// goes on to its next knob.
void expectLabelsOnTheirFractions (const juce::String& what,
                                   juce::Point<float> centre,
                                   const std::vector<juce::Rectangle<float>>& labels)
{
    // The fraction divides by the number of labels less one, so a single label would give 0 / 0.
    ASSERT_GE (labels.size(), 2u) << what;
    for (size_t i = 0; i < labels.size(); ++i)
    {
        // With nine labels, for example, label 2 gets 2 / 8 = 0.25, which is -67.5 degrees.
        const auto fraction = static_cast<float> (i) / static_cast<float> (labels.size() - 1);
        EXPECT_LT (distanceFromPointerRay (centre, labels[i], fraction), 1.0f) << what << " label " << i;
    }
}
} // namespace

TEST (FaceplateLayout, EmbeddedDocumentHasTheFaceplateSizeAndScale)
{
    const auto& layout = embeddedLayout();
    EXPECT_EQ (layout.width, 1600.0f);
    EXPECT_EQ (layout.height, 720.0f);
    // Layout units times this scale are picture pixels: 1600 by 720 becomes the 3200 by 1440 that
    // the resource tests expect of the panel pictures.
    EXPECT_EQ (layout.assetScale, 2.0f);
}

// Where each control sits is the artwork generator's to say: the committed
// document is checked against what it writes (faceplate_layout_regenerates).
// Here: the controls the editor builds, in the order it stacks them.
TEST (FaceplateLayout, EmbeddedControlsComeInDocumentOrder)
{
    const auto& layout = embeddedLayout();
    const std::vector<juce::String> knobs { "delayLowCut", "delayHighCut",    "delayDuck",     "delaySaturation",
                                            "delayHeads",  "delayWowFlutter", "delayFeedback", "delayTone",
                                            "delayTime",   "delayMix",        "delayMode",     "delayWidth",
                                            "outputGain" };
    std::vector<juce::String> params;
    for (const auto& knob : layout.knobs)
        params.push_back (knob.param);
    // Comparing whole lists checks the number and the order of the knobs at once, and a failure
    // prints both lists.
    EXPECT_EQ (params, knobs);

    ASSERT_EQ (layout.buttons.size(), 1u);
    EXPECT_EQ (layout.buttons[0].param, "delayOn");
    ASSERT_EQ (layout.switches.size(), 2u);
    EXPECT_EQ (layout.switches[0].param, "masterBypass");
    EXPECT_EQ (layout.switches[1].param, "delaySync");
    for (const auto& lever : layout.switches)
        EXPECT_FALSE (lever.isHorizontal());
}

// Nearly every number in this text is different, and the sizes and scale differ from the embedded
// document's, so a value read into the wrong field shows up. The fractions are exact in binary,
// which is why plain equality works.
TEST (FaceplateLayout, EveryFieldIsReadIntoItsOwnPlace)
{
    const auto layout = parseFaceplateLayout (R"({ "width": 1601, "height": 721, "assetScale": 3,
        "knobs": [ { "param": "p", "colour": "blue", "centre": { "x": 10.25, "y": 20.5 }, "scale": 0.75,
                     "hitRadius": 33.5, "reversed": true,
                     "labels": [ { "text": "0", "rect": { "x": 1, "y": 2, "w": 3, "h": 4 } },
                                 { "text": "1", "rect": { "x": 5, "y": 6, "w": 7, "h": 8 } } ] } ],
        "buttons": [ { "param": "b", "rect": { "x": 11, "y": 12, "w": 13, "h": 14 } } ],
        "switches": [ { "param": "s", "slot": { "x": 21, "y": 22, "w": 60, "h": 24 } } ] })");

    EXPECT_EQ (layout.width, 1601.0f);
    EXPECT_EQ (layout.height, 721.0f);
    EXPECT_EQ (layout.assetScale, 3.0f);
    ASSERT_EQ (layout.knobs.size(), 1u);
    const auto& knob = layout.knobs[0];
    EXPECT_EQ (knob.param, "p");
    EXPECT_EQ (knob.colour, "blue");
    EXPECT_EQ (knob.centre, juce::Point<float> (10.25f, 20.5f));
    EXPECT_EQ (knob.scale, 0.75f);
    EXPECT_EQ (knob.hitRadius, 33.5f);
    EXPECT_TRUE (knob.reversed);
    // A label is kept as its rectangle alone; the "text" beside it in the document has no
    // counterpart in the result.
    EXPECT_EQ (knob.labels,
               (std::vector<juce::Rectangle<float>> { { 1.0f, 2.0f, 3.0f, 4.0f }, { 5.0f, 6.0f, 7.0f, 8.0f } }));

    ASSERT_EQ (layout.buttons.size(), 1u);
    EXPECT_EQ (layout.buttons[0].param, "b");
    EXPECT_EQ (layout.buttons[0].rect, juce::Rectangle<float> (11.0f, 12.0f, 13.0f, 14.0f));
    ASSERT_EQ (layout.switches.size(), 1u);
    EXPECT_EQ (layout.switches[0].param, "s");
    EXPECT_EQ (layout.switches[0].slot, juce::Rectangle<float> (21.0f, 22.0f, 60.0f, 24.0f));
    // This slot is 60 wide and 24 high, the opposite case to the embedded levers, which are all
    // expected to be vertical.
    EXPECT_TRUE (layout.switches[0].isHorizontal());
}

TEST (FaceplateLayout, OnlyTimeHasAnAlternateBoundToTheNoteWhileSyncIsOn)
{
    for (const auto& knob : embeddedLayout().knobs)
    {
        SCOPED_TRACE (knob.param);
        // Each knob has four alternate slots, and the embedded document may fill none but the
        // first.
        EXPECT_FALSE (knob.alternates[1] || knob.alternates[2] || knob.alternates[3]);
        if (knob.param != "delayTime")
        {
            EXPECT_FALSE (knob.alternates[0].has_value());
            continue;
        }

        // This has to stop the test on failure, because the next line dereferences the optional.
        ASSERT_TRUE (knob.alternates[0].has_value());
        const auto& alternate = *knob.alternates[0];
        EXPECT_EQ (alternate.param, "delayNote");
        EXPECT_EQ (alternate.switchParam, "delaySync");
        EXPECT_EQ (alternate.showFrom, 0.5f);
        EXPECT_FALSE (alternate.reversed);
        EXPECT_EQ (alternate.labels.size(), 9u);
        EXPECT_EQ (alternate.patches.size(), 57u);
    }
}

TEST (FaceplateLayout, EveryPrintedValueSitsAtItsFractionOfTheTravel)
{
    for (const auto& knob : embeddedLayout().knobs)
    {
        expectLabelsOnTheirFractions (knob.param, knob.centre, knob.labels);
        // An alternate is a second printing around the same knob, so its labels are measured from
        // the knob's own centre. Empty slots are skipped.
        for (const auto& alternate : knob.alternates)
            if (alternate)
                expectLabelsOnTheirFractions (alternate->param, knob.centre, alternate->labels);
    }
}

TEST (FaceplateLayout, TimePatchesCoverEveryDifferenceBetweenTheTwoPrintings)
{
    const auto& knobs = embeddedLayout().knobs;
    const auto time = std::find_if (knobs.begin(), knobs.end(), [] (const auto& k) { return k.param == "delayTime"; });
    ASSERT_NE (time, knobs.end());
    ASSERT_TRUE (time->alternates[0].has_value());
    const auto& alternate = *time->alternates[0];

    // A single patch has to contain the whole area; two patches that cover half each do not count.
    const auto covered = [&] (juce::Rectangle<float> area)
    {
        return std::any_of (alternate.patches.begin(),
                            alternate.patches.end(),
                            [&] (const auto& patch) { return patch.contains (area); });
    };
    // Both printings matter: a patch must hide the main label as well as show the alternate one.
    // The margin of 2 is added on every side, so a 10 by 8 label needs a patch of at least 14 by
    // 12.
    for (const auto* labels : { &time->labels, &alternate.labels })
        for (const auto& label : *labels)
            EXPECT_TRUE (covered (label.expanded (2.0f))) << label.toString();

    // The area below the knob's name, listed once for each printing.
    const juce::Rectangle<float> underName { 1073.45f, 370.0f, 33.75f, 20.0f };
    // Just the top left corners are compared, to within half a unit, so the size of these patches
    // is not checked. The count of 2 also shows that the parser keeps repeated patches.
    EXPECT_EQ (std::count_if (alternate.patches.begin(),
                              alternate.patches.end(),
                              [&] (const auto& patch)
                              { return patch.getPosition().getDistanceFrom (underName.getPosition()) < 0.5f; }),
               2);

    // The rest are tick boxes, small and close to the cap.
    const auto ticks = std::count_if (alternate.patches.begin(),
                                      alternate.patches.end(),
                                      [] (const auto& patch)
                                      {
                                          // Both sides must lie between 5.7 and 10. The lower
                                          // bound is eased to 5.694 because rounding to two
                                          // decimals can leave a written side slightly short.
                                          return patch.getWidth() < 10.0f && patch.getHeight() < 10.0f &&
                                                 patch.getHeight() >= 5.7f - kWrittenPrecision &&
                                                 patch.getWidth() >= 5.7f - kWrittenPrecision;
                                      });
    EXPECT_EQ (ticks, 36);
}

TEST (FaceplateLayout, TextThatIsNotJsonOrCannotBeReadGivesAnEmptyFaceplate)
{
    // Three hold digit runs the framework's number reader would overflow on
    // (it gathers digits in a fixed-size integer); the last two nest deeper
    // than its recursive reader can go on a thread's stack.
    const std::string deepArrays (100000, '[');
    // The objects are never closed, and they start inside "knobs" after a valid width, so the
    // depth is met in the middle of an otherwise ordinary document.
    std::string deepObjects = "{\"width\": 1600, \"knobs\": ";
    for (auto i = 0; i < 50000; ++i)
        deepObjects += "{\"a\": ";
    // The list mixes broken text with valid JSON whose top level is not an object, such as the
    // array and 42. The twenty-digit height is about 4.4e19, beyond the 9.2e18 that a signed
    // 64-bit integer holds.
    for (const auto& text :
         std::vector<std::string> { std::string(),
                                    std::string ("not json at all"),
                                    std::string ("{\"width\": 1600,"),
                                    std::string ("[1, 2, 3]"),
                                    std::string ("42"),
                                    std::string ("{\"width\": 1600, \"height\": 44444444444444444444}"),
                                    std::string ("{\"width\": -99999999999999999999.5}"),
                                    std::string ("{\"width\": 1e12345678901}"),
                                    deepArrays,
                                    deepObjects })
    {
        // The deep texts run to 100,000 characters and more, so a failure message quotes just the
        // first 60.
        SCOPED_TRACE (text.substr (0, 60));
        const auto layout = parseFaceplateLayout (juce::String::fromUTF8 (text.data(), int (text.size())));
        // Several of these texts begin with a readable width of 1600. It must still come out as 0:
        // a document that fails is dropped whole, not kept up to the point of the error.
        EXPECT_EQ (layout.width, 0.0f);
        EXPECT_EQ (layout.height, 0.0f);
        EXPECT_EQ (layout.assetScale, 0.0f);
        EXPECT_TRUE (layout.knobs.empty());
        EXPECT_TRUE (layout.buttons.empty());
        EXPECT_TRUE (layout.switches.empty());
    }
}

TEST (FaceplateLayout, AbsentKeysReadAsZeroNotAsTheDefaults)
{
    const auto layout = parseFaceplateLayout (R"({ "height": 720, "assetScale": 2,
        "knobs": [ { "param": "delayMix", "labels": [ { "text": "0" }, { "rect": { "x": 1, "y": 2.5 } } ] } ],
        "buttons": [ { "param": "delayOn" } ],
        "switches": [ { "slot": { "x": 10, "y": 20, "w": 30, "h": 40 } } ] })");

    EXPECT_EQ (layout.width, 0.0f);
    EXPECT_EQ (layout.height, 720.0f);
    ASSERT_EQ (layout.knobs.size(), 1u);
    const auto& knob = layout.knobs[0];
    EXPECT_EQ (knob.colour, "");
    EXPECT_EQ (knob.centre, juce::Point<float>());
    EXPECT_EQ (knob.scale, 0.0f);
    EXPECT_FALSE (knob.reversed);
    ASSERT_EQ (knob.labels.size(), 2u);
    EXPECT_EQ (knob.labels[0], juce::Rectangle<float>()); // a label without "rect"
    // Each key of a rectangle is read on its own, so the x and y given here survive while the
    // absent width and height become 0.
    EXPECT_EQ (knob.labels[1], juce::Rectangle<float> (1.0f, 2.5f, 0.0f, 0.0f));

    ASSERT_EQ (layout.buttons.size(), 1u);
    EXPECT_EQ (layout.buttons[0].rect, juce::Rectangle<float>());
    ASSERT_EQ (layout.switches.size(), 1u);
    EXPECT_EQ (layout.switches[0].param, "");
    EXPECT_EQ (layout.switches[0].slot, juce::Rectangle<float> (10.0f, 20.0f, 30.0f, 40.0f));
}

TEST (FaceplateLayout, AlternatesCountOnlyWhenPresentAndNotNull)
{
    // The key's number picks the slot: "alternate" fills slot 0, "alternate2" slot 1 and
    // "alternate4" slot 3.
    const auto layout = parseFaceplateLayout (R"({ "knobs": [
        { "param": "a", "alternate": null },
        { "param": "b", "alternate": { "param": "x", "switch": "s", "reversed": true,
                                       "patches": [ { "x": 1, "y": 2, "w": 3, "h": 4 } ] } },
        { "param": "c", "alternate2": { "param": "y", "showFrom": 0.25 }, "alternate4": { "showFrom": 0 } } ] })");

    ASSERT_EQ (layout.knobs.size(), 3u);
    for (const auto& alternate : layout.knobs[0].alternates)
        EXPECT_FALSE (alternate.has_value());

    const auto& b = layout.knobs[1].alternates;
    ASSERT_TRUE (b[0].has_value());
    EXPECT_EQ (b[0]->param, "x");
    EXPECT_EQ (b[0]->switchParam, "s");
    // This is an exception to absent numbers reading as 0: without "showFrom" an alternate gets
    // 0.5.
    EXPECT_EQ (b[0]->showFrom, 0.5f);
    EXPECT_TRUE (b[0]->reversed);
    EXPECT_TRUE (b[0]->labels.empty());
    ASSERT_EQ (b[0]->patches.size(), 1u);
    EXPECT_EQ (b[0]->patches[0], juce::Rectangle<float> (1.0f, 2.0f, 3.0f, 4.0f));

    const auto& c = layout.knobs[2].alternates;
    EXPECT_FALSE (c[0].has_value());
    ASSERT_TRUE (c[1].has_value());
    EXPECT_EQ (c[1]->showFrom, 0.25f);
    // Gaps stay where they are: slot 2 is empty although slot 3 is filled, so code that walks the
    // slots cannot stop at the first empty one.
    EXPECT_FALSE (c[2].has_value());
    ASSERT_TRUE (c[3].has_value());
    EXPECT_EQ (c[3]->showFrom, 0.0f); // present, so not the default
}

TEST (FaceplateLayout, MetersKeepTheirDefaultsUnlessABlockSaysOtherwise)
{
    // An empty object is a valid document, so the values checked below are the ones a meter has
    // when its block is absent.
    const auto withoutMeters = parseFaceplateLayout ("{}");
    for (const auto* meter : { &withoutMeters.meter, &withoutMeters.outputMeter })
    {
        EXPECT_EQ (meter->needleWidth, 2.0f);
        EXPECT_EQ (meter->hubRadius, 5.0f);
        EXPECT_EQ (meter->cornerRadius, 5.0f);
        EXPECT_EQ (meter->vuRange, juce::Range<float> (-20.0f, 3.0f));
        EXPECT_EQ (meter->referenceDbfs, -18.0f);
        EXPECT_EQ (meter->needleLength, 0.0f);
        EXPECT_TRUE (meter->tickValues.empty());
    }

    const auto layout = parseFaceplateLayout (R"({
        "meter": { "rect": { "x": 1, "y": 2, "w": 3, "h": 4 }, "pivot": { "x": 5, "y": 6 }, "needleLength": 40,
                   "needleColour": "FF8000", "hubColour": "0x12345678", "sweepDegrees": [ 30, -30 ],
                   "tickValues": [ -20, 0, 3 ], "vuRange": null, "referenceDbfs": -10 },
        "outputMeter": { "vuRange": [ -10, -30 ], "referenceDbfs": -14 },
        "knobs": "not an array" })");

    // A value of the wrong type empties its own list and no more; the meters in the same document
    // are still read.
    EXPECT_TRUE (layout.knobs.empty());
    const auto& meter = layout.meter;
    EXPECT_EQ (meter.rect, juce::Rectangle<float> (1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ (meter.pivot, juce::Point<float> (5.0f, 6.0f));
    EXPECT_EQ (meter.needleLength, 40.0f);
    EXPECT_EQ (meter.needleWidth, 0.0f); // inside a block an absent number is 0
    EXPECT_EQ (meter.needleColour, juce::Colour (0xffff8000));
    // Colours come out opaque whatever the text says: the alpha of 12 is replaced by ff, and a
    // six-digit colour gets ff as well.
    EXPECT_EQ (meter.hubColour, juce::Colour (0xff345678));
    // A juce::Range cannot end before it starts. Given 30 and -30 it raises the end to the start,
    // leaving an empty range at 30.
    EXPECT_EQ (meter.sweepDegrees, juce::Range<float> (30.0f, 30.0f));
    EXPECT_EQ (meter.tickValues, (std::vector<float> { -20.0f, 0.0f, 3.0f }));
    EXPECT_EQ (meter.vuRange, juce::Range<float> (-20.0f, 3.0f));
    // The block says -10, yet the default stays, because its "vuRange" is null. In the output
    // meter's block, where a range is given, the reference of -14 is taken.
    EXPECT_EQ (meter.referenceDbfs, -18.0f);

    EXPECT_EQ (layout.outputMeter.vuRange, juce::Range<float> (-10.0f, -10.0f));
    EXPECT_EQ (layout.outputMeter.referenceDbfs, -14.0f);
}

TEST (FaceplateLayout, ValuesOfTheWrongShapeReadAsEmpty)
{
    const auto layout = parseFaceplateLayout (R"({ "assetScale": 2,
        "knobs": [ { "centre": 12, "labels": { "rect": {} }, "alternate": 7 } ],
        "meter": { "sweepDegrees": 90, "tickValues": "none", "vuRange": [ 1 ] } })");

    EXPECT_EQ (layout.assetScale, 2.0f);
    ASSERT_EQ (layout.knobs.size(), 1u);
    EXPECT_EQ (layout.knobs[0].centre, juce::Point<float>());
    EXPECT_TRUE (layout.knobs[0].labels.empty());
    // Any value but null counts as present, so the number 7 still makes an alternate, one whose
    // fields read as empty.
    ASSERT_TRUE (layout.knobs[0].alternates[0].has_value());
    EXPECT_EQ (layout.knobs[0].alternates[0]->param, "");
    EXPECT_EQ (layout.meter.sweepDegrees, juce::Range<float>());
    EXPECT_TRUE (layout.meter.tickValues.empty());
    // A list with one element still replaces the default range, and comes out as an empty range at
    // that element.
    EXPECT_EQ (layout.meter.vuRange, juce::Range<float> (1.0f, 1.0f));
}
