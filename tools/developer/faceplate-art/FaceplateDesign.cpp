// The faceplate geometry. Sizes around a knob are in knob units (panel
// pixels per unit = the knob's scale), so the larger LEVEL knob carries a
// proportionally larger scale: printed values sit 72 units from the centre,
// 13 units high (14 on LEVEL), in the typeface at that point height, which
// makes each box exactly as wide as its text. Ticks sit between the cap's rim
// and the printing, clear of the ring drawn around the DUCK cap.

#include "FaceplateDesign.h"

#include "editor/FaceplateLayoutKeys.h"
#include "editor/KnobScale.h"
#include "state/ParameterIds.h"
#include "state/ParameterLayout.h"

#include <cmath>

namespace larchmere::art
{
namespace ids = larchmere::ParameterIds;
namespace
{
// These unit sizes are multiplied by the knob's scale before use. At 0.86, a value's box starts
// out centred 72 * 0.86 = 61.92 pixels from the knob centre.
constexpr float kLabelRadiusUnits = 72.0f;
constexpr float kLabelHeightUnits = 13.0f;
constexpr float kLargeLabelHeightUnits = 14.0f;
constexpr float kLabelClearanceUnits = 60.0f; // wide labels move outward to keep this much room
// A long tick runs from 50 to 55.1 units, which leaves 4.9 units before the 60 that printed values
// must keep clear. Raising the inner radius or the tick length eats into that gap, because nothing
// else keeps ticks and values apart.
constexpr float kTickInnerUnits = 50.0f;
constexpr float kMajorTickUnits = 5.1f;
constexpr float kMinorTickUnits = 3.5f;
constexpr float kTickThicknessUnits = 2.0f;
// In panel pixels, not knob units: the room added on each side of a tick or value when a patch is
// cut around it.
constexpr float kPatchMargin = 2.0f;
// The scale of the ordinary knobs. It also serves as the threshold in makeKnob: any entry with a
// greater scale gets the taller printed values, so it must stay equal to the 0.86f in the table.
constexpr float kReferenceScale = 0.86f;
constexpr float kNameOffset = 55.0f; // below the knob centre, at the reference scale
constexpr float kNamePointHeight = 15.0f;
constexpr float kNameTracking = 0.14f;
// The unit box has a fixed size whatever its text, so it can hold "ms" and "NOTE" in the same
// place.
constexpr float kUnitWidth = 33.75f;
constexpr float kUnitHeight = 20.0f;
constexpr float kUnitGap = 3.0f;
constexpr float kUnitPointHeight = 10.5f;
constexpr float kTitlePointHeight = 16.0f;
constexpr float kTitleTracking = 0.22f;

// One row of the table that makeKnob turns into a KnobDesign. Position and hit radius are in panel
// pixels, and scale is pixels per unit. The values are listed from the start of the knob's travel
// to its end and are spread evenly by index, so a list must hold equally spaced points of the
// travel.
struct KnobEntry
{
    const char* param;
    const char* colour;
    float x, y, scale, hitRadius;
    const char* name;
    const char* unit;
    juce::StringArray values;
};

// The printed values of TIME, the cuts, DUCK and LEVEL are the scales the
// parameters publish, so the faceplate cannot print a value the knob does
// not reach at that point. Only the way they are printed is the panel's:
// thousands as "k", a cut's end that switches it off as "OFF", a sign on a
// level above 0 dB, and the steps between printed decibels.
constexpr double kKilo = 1000.0;
constexpr float kDuckPrintedStepDb = 10.0f;
constexpr float kLevelPrintedStepDb = 2.0f;
const juce::String kPrintedOff ("OFF");

// 20 as "20", 1000 as "1k", 1500 as "1.5k".
juce::String printedNumber (double value)
{
    // Below a thousand the value is rounded to a whole number, so a fractional scale point loses
    // its decimals in print.
    if (value < kKilo)
        return juce::String (juce::roundToInt (value));
    // One decimal is kept and a bare ".0" is cut: 2000 becomes "2.0" and then "2", while 1500
    // stays "1.5".
    auto thousands = juce::String (value / kKilo, 1);
    if (thousands.endsWith (".0"))
        thousands = thousands.dropLastCharacters (2);
    return thousands + "k";
}

// Inclusive, so a scale point exactly on the limit prints as "OFF". The signature has to match the
// function pointer that printedScale takes.
bool lowCutIsOff (double hz)
{
    return hz <= kLowCutOffAtOrBelowHz;
}

bool highCutIsOff (double hz)
{
    return hz >= kHighCutOffAtOrAboveHz;
}

// Texts keep the order of the published array, because makeScale places them by index. Without an
// isOff test, as for TIME, every point is printed as a number.
template <size_t N>
juce::StringArray printedScale (const std::array<double, N>& scale, bool (*isOff) (double) = nullptr)
{
    juce::StringArray texts;
    for (const auto value : scale)
        texts.add (isOff != nullptr && isOff (value) ? kPrintedOff : printedNumber (value));
    return texts;
}

// Every `step` dB from `low` to `high`, signed above 0 dB: "-12" ... "0", "+2" ... "+12".
juce::StringArray printedDecibels (float low, float high, float step)
{
    juce::StringArray texts;
    // Rounding the count absorbs float error in the division. The range should be a whole multiple
    // of the step: from 0 to 24 in steps of 10 gives two steps and the texts 0, 10 and 20, and
    // makeScale would then print 20 at the end of the travel, where the value is 24.
    const auto steps = juce::roundToInt ((high - low) / step);
    for (int i = 0; i <= steps; ++i)
    {
        // Worked out from the index instead of by repeated adding, so no error builds up. From -12
        // in steps of 2, index 6 gives 0 and index 7 gives "+2".
        const auto db = juce::roundToInt (low + step * float (i));
        texts.add (db > 0 ? "+" + juce::String (db) : juce::String (db));
    }
    return texts;
}

// The choices of a choice parameter as the panel prints them: MODE in
// capitals, HEADS with a raised dot where the parameter's text has "+".
juce::StringArray printedModes()
{
    // A copy, so changing the case here leaves the parameter's own texts as they are.
    auto modes = delayModeChoices();
    for (auto& mode : modes)
        mode = mode.toUpperCase();
    return modes;
}

juce::StringArray printedHeads()
{
    // Also a copy of the parameter's texts. The replacement is given as UTF-8 bytes through
    // CharPointer_UTF8 because a plain char literal passed to juce::String is expected to be
    // ASCII.
    auto heads = delayHeadsChoices();
    for (auto& head : heads)
        head = head.replace ("+", juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")));
    return heads;
}

// The order of the rows carries over to design.knobs, and createFaceplateDesign picks TIME from
// there by its index, 8. A row added or moved ahead of TIME must be matched there.
const std::vector<KnobEntry>& knobTable()
{
    // Built once, on the first call, and shared by reference afterwards. The hit radius in each
    // row is 44 units at that knob's scale: 44 * 0.86 = 37.84, and 44 * 0.98 = 43.12 for LEVEL. A
    // changed scale therefore needs a new hit radius too.
    static const std::vector<KnobEntry> table {
        { ids::delayLowCut,
          "red",
          221.66f,
          297.0f,
          0.86f,
          37.84f,
          "LOW CUT",
          "Hz",
          printedScale (kLowCutScaleHz, lowCutIsOff) },
        { ids::delayHighCut,
          "red",
          221.66f,
          527.0f,
          0.86f,
          37.84f,
          "HIGH CUT",
          "Hz",
          printedScale (kHighCutScaleHz, highCutIsOff) },
        { ids::delayDuck,
          "dark",
          916.59f,
          527.0f,
          0.86f,
          37.84f,
          "DUCK",
          "dB",
          printedDecibels (kDuckMinDb, kDuckMaxDb, kDuckPrintedStepDb) },
        { ids::delaySaturation,
          "dark",
          395.39f,
          527.0f,
          0.86f,
          37.84f,
          "SATURATION",
          "",
          { "0", "20", "40", "60", "80", "100" } },
        { ids::delayHeads, "dark", 569.13f, 297.0f, 0.86f, 37.84f, "HEADS", "", printedHeads() },
        { ids::delayWowFlutter,
          "dark",
          742.86f,
          527.0f,
          0.86f,
          37.84f,
          "WOW / FLUTTER",
          "",
          { "0", "25", "50", "75", "100" } },
        { ids::delayFeedback,
          "dark",
          742.86f,
          297.0f,
          0.86f,
          37.84f,
          "FEEDBACK",
          "",
          { "0", "25", "50", "75", "100" } },
        { ids::delayTone, "dark", 569.13f, 527.0f, 0.86f, 37.84f, "TONE", "", { "0", "2", "4", "6", "8", "10" } },
        { ids::delayTime, "red", 1090.33f, 297.0f, 0.86f, 37.84f, "TIME", "ms", printedScale (kDelayTimeScaleMs) },
        { ids::delayMix, "blue", 1090.33f, 527.0f, 0.86f, 37.84f, "MIX", "", { "0", "25", "50", "75", "100" } },
        { ids::delayMode, "dark", 395.39f, 297.0f, 0.86f, 37.84f, "MODE", "", printedModes() },
        { ids::delayWidth, "dark", 1387.0f, 295.0f, 0.86f, 37.84f, "WIDTH", "", { "0", "25", "50", "75", "100" } },
        { ids::outputGain,
          "blue",
          1387.0f,
          531.0f,
          0.98f,
          43.12f,
          "LEVEL",
          "dB",
          printedDecibels (kOutputGainMinDb, kOutputGainMaxDb, kLevelPrintedStepDb) },
    };
    return table;
}

// Printed in place of TIME's "ms" while the knob shows note values.
constexpr const char* kNoteUnit = "NOTE";

// The document carries two decimals; the pictures are drawn from the same
// rounded values so that a rectangle covers the same pixels in both.
float hundredths (float v)
{
    return std::round (v * 100.0f) / 100.0f;
}

// Position and size are rounded separately, so the right and bottom edges can shift by a
// hundredth: x 1.004 with width 1.004 ends at 2.00, not 2.01.
juce::Rectangle<float> hundredths (juce::Rectangle<float> r)
{
    return { hundredths (r.getX()), hundredths (r.getY()), hundredths (r.getWidth()), hundredths (r.getHeight()) };
}

// The font carries its tracking, so the width includes the extra letter spacing. Measure with the
// same tracking the text is printed with, or its box will not fit.
float textWidth (const juce::Font& font, const juce::String& text)
{
    return juce::GlyphArrangement::getStringWidth (font, text);
}

// Angles are in radians, clockwise from straight up, and y grows downwards: angle 0 gives the
// point above the centre and a quarter turn the one to its right.
juce::Point<float> pointAt (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

// A box of the given size centred on the pointer direction, pushed outward
// only when a wide text would otherwise crowd the cap and its ticks.
juce::Rectangle<float> placeLabel (juce::Point<float> centre, float angle, float width, float height, float scale)
{
    // At scale 0.86 the search starts at 61.92 pixels and asks for 51.6 pixels of room, so a short
    // text keeps its place on the common circle.
    auto radius = kLabelRadiusUnits * scale;
    const auto boxAt = [&] (float r)
    { return juce::Rectangle<float> (width, height).withCentre (pointAt (centre, r, angle)); };
    // The box moves out along its own direction in steps of 0.05 pixels and stops at the first
    // radius with enough room, so it stays centred on the angle of its tick.
    while (KnobScale::distanceToBox (centre, boxAt (radius)) < kLabelClearanceUnits * scale)
        radius += 0.05f;
    return hundredths (boxAt (radius));
}

// Lays out one complete printing of a knob, with values and ticks, in panel pixels. The label
// height arrives already scaled, while the other sizes are scaled here. TIME goes through this
// twice, once for each of its printings.
Scale makeScale (juce::Typeface::Ptr typeface,
                 juce::Point<float> centre,
                 float scale,
                 float labelHeight,
                 const juce::StringArray& values)
{
    Scale result;
    const auto font = printingFont (typeface, labelHeight);
    const auto count = values.size();

    for (int i = 0; i < count; ++i)
    {
        // Values are spread by index over the whole travel: five of them land at 0, 0.25, 0.5,
        // 0.75 and 1.
        const auto fraction = count > 1 ? static_cast<float> (i) / static_cast<float> (count - 1) : 0.5f;
        const auto angle = travelAngle (fraction);
        const auto& text = values[i];
        result.labels.push_back (
            { text, placeLabel (centre, angle, textWidth (font, text), labelHeight, scale), labelHeight, 0.0f });
    }

    // A long tick at every printed value and a short one halfway between.
    for (int i = 0; i < 2 * count - 1; ++i)
    {
        // Five values give nine ticks at eighths of the travel. Tick 2 * i falls on the same
        // fraction as value i, which is why even ticks are the long ones.
        const auto fraction = static_cast<float> (i) / static_cast<float> (2 * (count - 1));
        const auto angle = travelAngle (fraction);
        const auto length = (i % 2 == 0 ? kMajorTickUnits : kMinorTickUnits) * scale;
        const auto inner = kTickInnerUnits * scale;
        // Both lengths start from the same inner radius and grow outward. At scale 0.86 a long
        // tick runs from 43 to about 47.4 pixels and a short one to about 46.
        result.ticks.push_back ({ { pointAt (centre, inner, angle), pointAt (centre, inner + length, angle) },
                                  kTickThicknessUnits * scale });
    }
    return result;
}

// The point given is the middle of the top edge. The box is as wide as the tracked text and as
// high as its point height, so a caller can stack the next line from the bottom of the box.
PrintedText centredText (juce::Typeface::Ptr typeface,
                         const juce::String& text,
                         juce::Point<float> topCentre,
                         float pointHeight,
                         float tracking)
{
    const auto width = textWidth (printingFont (typeface, pointHeight, tracking), text);
    return { text, { topCentre.x - width / 2.0f, topCentre.y, width, pointHeight }, pointHeight, tracking };
}

// Reads the knob's centre, scale, main printing and unit, so makeKnob must have set all of these
// first.
void addAlternate (KnobDesign& knob, juce::Typeface::Ptr typeface, float labelHeight)
{
    knob.hasAlternate = true;
    knob.alternateParam = ids::delayNote;
    knob.alternateSwitch = ids::delaySync;
    knob.alternate = makeScale (typeface, knob.centre, knob.scale, labelHeight, delayNoteChoices());
    // Copying the unit keeps its box and print size, so the two units occupy the same spot and
    // differ in text alone.
    knob.alternateUnit = knob.unit;
    knob.alternateUnit.text = kNoteUnit;

    // Everywhere the two printings differ: both sets of ticks, both sets of
    // values and the unit below the name (once for each printing).
    for (const auto* scale : { &knob.main, &knob.alternate })
        for (const auto& tick : scale->ticks)
            knob.alternatePatches.push_back (hundredths (tick.coverBox()));
    // Value boxes get their margin here, whereas coverBox has already added it for the ticks.
    for (const auto* scale : { &knob.main, &knob.alternate })
        for (const auto& label : scale->labels)
            knob.alternatePatches.push_back (hundredths (label.box.expanded (kPatchMargin)));
    knob.alternatePatches.push_back (knob.unit.box);
    knob.alternatePatches.push_back (knob.alternateUnit.box);
}

KnobDesign makeKnob (const KnobEntry& entry, juce::Typeface::Ptr typeface)
{
    KnobDesign knob;
    knob.param = entry.param;
    knob.colour = entry.colour;
    knob.centre = { entry.x, entry.y };
    knob.scale = entry.scale;
    knob.hitRadius = entry.hitRadius;

    // The comparison is strict, so knobs at the reference scale stay at 13 * 0.86 = 11.18 pixels,
    // while LEVEL gets 14 * 0.98 = 13.72.
    const auto isLarge = entry.scale > kReferenceScale;
    const auto labelHeight = (isLarge ? kLargeLabelHeightUnits : kLabelHeightUnits) * entry.scale;
    knob.main = makeScale (typeface, knob.centre, knob.scale, labelHeight, entry.values);

    // The distance to the name follows the scale but the name's own size does not. At 0.86 the
    // name starts 55 pixels below the centre, on LEVEL about 62.7.
    const auto nameTop = entry.y + kNameOffset * entry.scale / kReferenceScale;
    knob.name = centredText (typeface, entry.name, { entry.x, nameTop }, kNamePointHeight, kNameTracking);

    // Stacked under the name: for a knob at y 297 the name starts at 352 and the unit at 352 + 15
    // + 3 = 370. A knob without a unit still gets this box, with empty text.
    const auto unitTop = knob.name.box.getBottom() + kUnitGap;
    knob.unit = { entry.unit,
                  { entry.x - kUnitWidth / 2.0f, unitTop, kUnitWidth, kUnitHeight },
                  kUnitPointHeight,
                  kNameTracking };

    if (knob.param == ids::delayTime)
        addAlternate (knob, typeface, labelHeight);
    return knob;
}

// Rounds in double precision, because a float such as 221.66f widened to double is slightly off
// and would carry extra digits. The new object is owned by the returned var, which counts
// references to it.
juce::var rectVar (juce::Rectangle<float> r)
{
    const auto round2 = [] (float v) { return std::round (static_cast<double> (v) * 100.0) / 100.0; };
    auto* object = new juce::DynamicObject();
    object->setProperty (LayoutKeys::x, round2 (r.getX()));
    object->setProperty (LayoutKeys::y, round2 (r.getY()));
    object->setProperty (LayoutKeys::w, round2 (r.getWidth()));
    object->setProperty (LayoutKeys::h, round2 (r.getHeight()));
    return object;
}

// Carries just the text and its box; point height and tracking do not go into the document.
juce::var textVar (const PrintedText& printed)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (LayoutKeys::text, printed.text);
    object->setProperty (LayoutKeys::rect, rectVar (printed.box));
    return object;
}

// Keeps the order from the start of the travel to its end. The scale's ticks are not written.
juce::var labelsVar (const Scale& scale)
{
    juce::Array<juce::var> labels;
    for (const auto& label : scale.labels)
        labels.add (textVar (label));
    return labels;
}

// Writes what the layout document holds for one knob. The unit text and the ticks are left out,
// and centre, scale and hit radius go in unrounded, relying on the two-decimal limit set in
// createLayoutJson.
juce::var knobVar (const KnobDesign& knob)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (LayoutKeys::param, knob.param);
    object->setProperty (LayoutKeys::name, textVar (knob.name));
    object->setProperty (LayoutKeys::colour, knob.colour);
    auto* centre = new juce::DynamicObject();
    centre->setProperty (LayoutKeys::x, knob.centre.x);
    centre->setProperty (LayoutKeys::y, knob.centre.y);
    object->setProperty (LayoutKeys::centre, centre);
    object->setProperty (LayoutKeys::scale, knob.scale);
    object->setProperty (LayoutKeys::hitRadius, knob.hitRadius);
    object->setProperty (LayoutKeys::reversed, false);
    object->setProperty (LayoutKeys::labels, labelsVar (knob.main));

    // Knobs with a single printing get no such entry at all, so whatever reads the document has to
    // treat the key as optional.
    if (knob.hasAlternate)
    {
        auto* alternate = new juce::DynamicObject();
        alternate->setProperty (LayoutKeys::param, knob.alternateParam);
        alternate->setProperty (LayoutKeys::switchParam, knob.alternateSwitch);
        alternate->setProperty (LayoutKeys::reversed, false);
        alternate->setProperty (LayoutKeys::labels, labelsVar (knob.alternate));
        // The patches cover both printings, so one list serves for switching in either direction.
        juce::Array<juce::var> patches;
        for (const auto& patch : knob.alternatePatches)
            patches.add (rectVar (patch));
        alternate->setProperty (LayoutKeys::patches, patches);
        object->setProperty (LayoutKeys::alternates[0], alternate);
    }
    return object;
}

// Buttons and switches share this form and differ only in the key that holds the rectangle:
// createLayoutJson passes "rect" for buttons and "slot" for switches.
juce::var controlsVar (const std::vector<ControlDesign>& controls, const char* rectKey)
{
    juce::Array<juce::var> list;
    for (const auto& control : controls)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty (LayoutKeys::param, control.param);
        object->setProperty (rectKey, rectVar (control.rect));
        list.add (object);
    }
    return list;
}
} // namespace

juce::Rectangle<float> Tick::coverBox() const
{
    const auto dx = line.getEndX() - line.getStartX();
    const auto dy = line.getEndY() - line.getStartY();
    const auto length = line.getLength();
    // Half-extents of the stroked line (a rotated rectangle) on each axis.
    const auto halfW = 0.5f * thickness * std::abs (dy) / length;
    // A vertical tick has no horizontal run, so it widens the box by half its thickness and adds
    // nothing to its height. At scale 0.86 that is 0.86 pixels to each side, before the margin of
    // 2.
    const auto halfH = 0.5f * thickness * std::abs (dx) / length;
    // The temporary array lives until the end of the full expression, so the pointer taken from it
    // is valid throughout the call.
    return juce::Rectangle<float>::findAreaContainingPoints (std::array { line.getStart(), line.getEnd() }.data(), 2)
        .expanded (halfW, halfH)
        .expanded (kPatchMargin);
}

// Measuring goes through this one function, so a change here moves every box sized from its text.
// Tracking is a proportion of the font's height, not a pixel distance, and so grows with the size.
juce::Font printingFont (juce::Typeface::Ptr typeface, float pointHeight, float tracking)
{
    return juce::Font (juce::FontOptions (typeface).withPointHeight (pointHeight).withKerningFactor (tracking));
}

// Turns a fraction of the travel, 0 at the start and 1 at the end, into the radians pointAt
// expects. The degrees come from the editor's KnobScale, which ties the printing to the same
// travel.
float travelAngle (float fraction)
{
    return juce::degreesToRadians (KnobScale::degreesAt (fraction));
}

// Builds the knobs first, then the buttons and switches, and the captions last, because captions
// are placed from the rectangles and names already in the design.
FaceplateDesign createFaceplateDesign (juce::Typeface::Ptr typeface)
{
    FaceplateDesign design;
    design.sections = { { "FILTERS", { 74.0f, 178.0f, 234.53f, 510.0f } },
                        { "TAPE DELAY", { 302.53f, 178.0f, 935.48f, 510.0f } },
                        { "OUTPUT", { 1252.02f, 178.0f, 269.98f, 510.0f } } };

    for (const auto& entry : knobTable())
        design.knobs.push_back (makeKnob (entry, typeface));

    design.buttons = { { ids::delayOn, { 624.28f, 635.0f, 40.0f, 40.0f } } };
    // The captions below pick these by position: POWER is index 0 and SYNC is index 1.
    design.switches = { { ids::masterBypass, { 1369.0f, 77.0f, 36.0f, 56.0f } },
                        { ids::delaySync, { 898.59f, 272.0f, 36.0f, 56.0f } } };

    // Lever and button captions, printed like the knob names.
    const auto& power = design.switches[0].rect;
    // These references point into vectors of the design. They stay valid because from here on only
    // the captions grow.
    const auto& sync = design.switches[1].rect;
    const auto& in = design.buttons[0].rect;
    // Index 8 is TIME. Its name starts at 297 + 55 = 352, so SYNC is printed level with the knob
    // names of the upper row.
    const auto nameTop = design.knobs[8].name.box.getY();
    design.captions.push_back (
        centredText (typeface, "POWER", { power.getCentreX(), power.getY() - 24.0f }, kNamePointHeight, kNameTracking));
    // The x given is the middle of the word, so the wider "OFF" sits 2 pixels further out than
    // "ON". The upper word starts 1 pixel below the slot's top and the lower one ends 1 pixel
    // above its bottom: 133 - 11.5 + 10.5 = 132.
    design.captions.push_back (centredText (typeface,
                                            "ON",
                                            { power.getRight() + 14.0f, power.getY() + 1.0f },
                                            kUnitPointHeight,
                                            kNameTracking));
    design.captions.push_back (centredText (typeface,
                                            "OFF",
                                            { power.getRight() + 16.0f, power.getBottom() - 11.5f },
                                            kUnitPointHeight,
                                            kNameTracking));
    design.captions.push_back (
        centredText (typeface, "SYNC", { sync.getCentreX(), nameTop }, kNamePointHeight, kNameTracking));
    // The words are the other way round from POWER: here "OFF" is at the top and "ON" at the
    // bottom.
    design.captions.push_back (centredText (typeface,
                                            "OFF",
                                            { sync.getRight() + 16.0f, sync.getY() + 1.0f },
                                            kUnitPointHeight,
                                            kNameTracking));
    design.captions.push_back (centredText (typeface,
                                            "ON",
                                            { sync.getRight() + 14.0f, sync.getBottom() - 11.5f },
                                            kUnitPointHeight,
                                            kNameTracking));
    // Half the print height is taken off so that the word is centred on the button: 655 - 7.5 =
    // 647.5.
    design.captions.push_back (centredText (typeface,
                                            "IN",
                                            { in.getRight() + 20.0f, in.getCentreY() - kNamePointHeight / 2.0f },
                                            kNamePointHeight,
                                            kNameTracking));

    return design;
}

// Turns the design into the text of the layout document. Captions are not part of it, so moving
// one changes nothing here.
juce::String createLayoutJson (const FaceplateDesign& design)
{
    // A bare pointer while the properties are added; the var made from it in the last line takes
    // ownership and releases the whole tree.
    auto* root = new juce::DynamicObject();
    root->setProperty (LayoutKeys::width, kPanelWidth);
    root->setProperty (LayoutKeys::height, kPanelHeight);
    root->setProperty (LayoutKeys::assetScale, kAssetScale);

    juce::Array<juce::var> sections;
    for (const auto& section : design.sections)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty (LayoutKeys::title, section.title);
        object->setProperty (LayoutKeys::rect, rectVar (section.rect));
        sections.add (object);
    }
    root->setProperty (LayoutKeys::sections, sections);

    juce::Array<juce::var> knobs;
    for (const auto& knob : design.knobs)
        knobs.add (knobVar (knob));
    root->setProperty (LayoutKeys::knobs, knobs);
    root->setProperty (LayoutKeys::buttons, controlsVar (design.buttons, LayoutKeys::rect));
    root->setProperty (LayoutKeys::switches, controlsVar (design.switches, LayoutKeys::slot));

    // The limit of two decimals also applies to the numbers knobVar passes on unrounded, so a
    // centre or scale given with a third decimal would lose it in the document.
    const auto options =
        juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::multiLine).withMaxDecimalPlaces (2);
    return juce::JSON::toString (juce::var (root), options) + "\n";
}

} // namespace larchmere::art
