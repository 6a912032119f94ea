// Reads the faceplate layout document. Every read is unconditional and
// forgiving: an absent number is 0, an absent string empty, an absent array
// empty. Only "showFrom" has a default of its own, and an alternate or meter
// block counts only when its key is present and not null.

#include "editor/FaceplateLayout.h"

#include "core/state/UntrustedText.h"

#if LARCHMERE_HAS_RESOURCES
#include "BinaryData.h"
#endif

#include <limits>
#include <string_view>

namespace larchmere
{
namespace
{
constexpr float kDefaultShowFrom = 0.5f;
constexpr const char* kAlternateKeys[] = { "alternate", "alternate2", "alternate3", "alternate4" };

bool hasValue (const juce::var& object, const char* key)
{
    auto* dynamicObject = object.getDynamicObject();
    return dynamicObject != nullptr && dynamicObject->hasProperty (key) && ! object[key].isVoid();
}

float readFloat (const juce::var& value)
{
    // Integers and decimals both arrive as numbers; strings, objects and
    // absent keys all read as 0 rather than being coerced.
    if (value.isInt() || value.isInt64() || value.isDouble())
        return static_cast<float> (static_cast<double> (value));
    return 0.0f;
}

bool readBool (const juce::var& value)
{
    return value.isBool() ? static_cast<bool> (value) : false;
}

juce::String readString (const juce::var& value)
{
    return value.isString() ? value.toString() : juce::String();
}

const juce::Array<juce::var>& readArray (const juce::var& value)
{
    static const juce::Array<juce::var> empty;
    if (auto* array = value.getArray())
        return *array;
    return empty;
}

juce::Rectangle<float> readRect (const juce::var& value)
{
    return { readFloat (value["x"]), readFloat (value["y"]), readFloat (value["w"]), readFloat (value["h"]) };
}

juce::Point<float> readPoint (const juce::var& value)
{
    return { readFloat (value["x"]), readFloat (value["y"]) };
}

float readElement (const juce::var& value, int index)
{
    const auto& array = readArray (value);
    return juce::isPositiveAndBelow (index, array.size()) ? readFloat (array.getReference (index)) : 0.0f;
}

juce::Range<float> readRaisedRange (const juce::var& value)
{
    const auto start = readElement (value, 0);
    const auto end = readElement (value, 1);
    return { start, juce::jmax (start, end) };
}

juce::Colour readOpaqueColour (const juce::var& value)
{
    const auto rgb = static_cast<juce::uint32> (readString (value).getHexValue64() & 0xffffff);
    return juce::Colour (0xff000000u | rgb);
}

std::vector<juce::Rectangle<float>> readLabelRects (const juce::var& labels)
{
    std::vector<juce::Rectangle<float>> rects;
    for (const auto& label : readArray (labels))
        rects.push_back (readRect (label["rect"]));
    return rects;
}

KnobAlternate readAlternate (const juce::var& object)
{
    KnobAlternate alternate;
    alternate.param = readString (object["param"]);
    alternate.switchParam = readString (object["switch"]);
    alternate.showFrom = hasValue (object, "showFrom") ? readFloat (object["showFrom"]) : kDefaultShowFrom;
    alternate.reversed = readBool (object["reversed"]);
    alternate.labels = readLabelRects (object["labels"]);
    for (const auto& patch : readArray (object["patches"]))
        alternate.patches.push_back (readRect (patch));
    return alternate;
}

KnobSpec readKnob (const juce::var& object)
{
    KnobSpec knob;
    knob.param = readString (object["param"]);
    knob.colour = readString (object["colour"]);
    knob.centre = readPoint (object["centre"]);
    knob.scale = readFloat (object["scale"]);
    knob.hitRadius = readFloat (object["hitRadius"]);
    knob.reversed = readBool (object["reversed"]);
    knob.labels = readLabelRects (object["labels"]);

    for (size_t i = 0; i < knob.alternates.size(); ++i)
        if (hasValue (object, kAlternateKeys[i]))
            knob.alternates[i] = readAlternate (object[kAlternateKeys[i]]);

    return knob;
}

void readMeter (const juce::var& object, MeterSpec& meter)
{
    meter.rect = readRect (object["rect"]);
    meter.face = readRect (object["face"]);
    meter.pivot = readPoint (object["pivot"]);
    meter.needleLength = readFloat (object["needleLength"]);
    meter.needleWidth = readFloat (object["needleWidth"]);
    meter.hubRadius = readFloat (object["hubRadius"]);
    meter.cornerRadius = readFloat (object["cornerRadius"]);
    meter.needleColour = readOpaqueColour (object["needleColour"]);
    meter.hubColour = readOpaqueColour (object["hubColour"]);
    meter.sweepDegrees = readRaisedRange (object["sweepDegrees"]);

    for (const auto& tick : readArray (object["tickValues"]))
        meter.tickValues.push_back (readFloat (tick));

    if (hasValue (object, "vuRange"))
    {
        meter.vuRange = readRaisedRange (object["vuRange"]);
        meter.referenceDbfs = readFloat (object["referenceDbfs"]);
    }
}

// The framework's JSON reader gathers the digits before a number's point in
// a 64-bit integer, and those of an exponent in a 32-bit one, without
// checking for overflow. Runs longer than these always fit; a layout of ours
// has none longer than a few digits. Every run counts, inside strings too.
constexpr size_t kMaxIntegerDigits = 18;
constexpr size_t kMaxExponentDigits = 9;
constexpr size_t kUnlimitedDigits = std::numeric_limits<size_t>::max();

size_t maxDigitsAfter (std::string_view text, size_t runStart)
{
    auto before = runStart;
    if (before > 0 && (text[before - 1] == '+' || text[before - 1] == '-'))
        --before;
    if (before > 0 && (text[before - 1] == 'e' || text[before - 1] == 'E'))
        return kMaxExponentDigits;
    if (runStart > 0 && text[runStart - 1] == '.')
        return kUnlimitedDigits; // the fraction is read with a limit of its own
    return kMaxIntegerDigits;
}

bool hasDigitRunTooLongToRead (std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        if (text[i] < '0' || text[i] > '9')
        {
            ++i;
            continue;
        }
        const auto start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i - start > maxDigitsAfter (text, start))
            return true;
    }
    return false;
}
} // namespace

FaceplateLayout parseFaceplateLayout (const juce::String& untrustedText)
{
    // JSON::parse yields a void var for text that is not JSON, and text the
    // reader cannot take is treated the same; every read below then gives
    // zero or emptiness.
    const auto jsonText = withWellFormedUtf8 (untrustedText);
    const auto document = hasDigitRunTooLongToRead (jsonText.toRawUTF8()) ? juce::var() : juce::JSON::parse (jsonText);

    FaceplateLayout layout;
    layout.width = readFloat (document["width"]);
    layout.height = readFloat (document["height"]);
    layout.assetScale = readFloat (document["assetScale"]);

    for (const auto& knob : readArray (document["knobs"]))
        layout.knobs.push_back (readKnob (knob));

    for (const auto& button : readArray (document["buttons"]))
        layout.buttons.push_back ({ readString (button["param"]), readRect (button["rect"]) });

    for (const auto& lever : readArray (document["switches"]))
        layout.switches.push_back ({ readString (lever["param"]), readRect (lever["slot"]) });

    if (hasValue (document, "meter"))
        readMeter (document["meter"], layout.meter);
    if (hasValue (document, "outputMeter"))
        readMeter (document["outputMeter"], layout.outputMeter);

    return layout;
}

juce::String embeddedFaceplateLayoutText()
{
#if LARCHMERE_HAS_RESOURCES
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource ("layout_json", size))
        return juce::String::fromUTF8 (data, size);
#endif
    return {};
}

} // namespace larchmere
