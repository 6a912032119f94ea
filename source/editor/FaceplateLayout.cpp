// Reads the faceplate layout document. Every read is unconditional and
// forgiving: an absent number is 0, an absent string empty, an absent array
// empty. Only "showFrom" has a default of its own, and an alternate or meter
// block counts only when its key is present and not null.

#include "editor/FaceplateLayout.h"

#include "editor/FaceplateLayoutKeys.h"
#include "state/UntrustedText.h"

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
    return { readFloat (value[LayoutKeys::x]),
             readFloat (value[LayoutKeys::y]),
             readFloat (value[LayoutKeys::w]),
             readFloat (value[LayoutKeys::h]) };
}

juce::Point<float> readPoint (const juce::var& value)
{
    return { readFloat (value[LayoutKeys::x]), readFloat (value[LayoutKeys::y]) };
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
        rects.push_back (readRect (label[LayoutKeys::rect]));
    return rects;
}

KnobAlternate readAlternate (const juce::var& object)
{
    KnobAlternate alternate;
    alternate.param = readString (object[LayoutKeys::param]);
    alternate.switchParam = readString (object[LayoutKeys::switchParam]);
    alternate.showFrom =
        hasValue (object, LayoutKeys::showFrom) ? readFloat (object[LayoutKeys::showFrom]) : kDefaultShowFrom;
    alternate.reversed = readBool (object[LayoutKeys::reversed]);
    alternate.labels = readLabelRects (object[LayoutKeys::labels]);
    for (const auto& patch : readArray (object[LayoutKeys::patches]))
        alternate.patches.push_back (readRect (patch));
    return alternate;
}

KnobSpec readKnob (const juce::var& object)
{
    KnobSpec knob;
    knob.param = readString (object[LayoutKeys::param]);
    knob.colour = readString (object[LayoutKeys::colour]);
    knob.centre = readPoint (object[LayoutKeys::centre]);
    knob.scale = readFloat (object[LayoutKeys::scale]);
    knob.hitRadius = readFloat (object[LayoutKeys::hitRadius]);
    knob.reversed = readBool (object[LayoutKeys::reversed]);
    knob.labels = readLabelRects (object[LayoutKeys::labels]);

    for (size_t i = 0; i < knob.alternates.size(); ++i)
        if (hasValue (object, LayoutKeys::alternates[i]))
            knob.alternates[i] = readAlternate (object[LayoutKeys::alternates[i]]);

    return knob;
}

void readMeter (const juce::var& object, MeterSpec& meter)
{
    meter.rect = readRect (object[LayoutKeys::rect]);
    meter.face = readRect (object[LayoutKeys::face]);
    meter.pivot = readPoint (object[LayoutKeys::pivot]);
    meter.needleLength = readFloat (object[LayoutKeys::needleLength]);
    meter.needleWidth = readFloat (object[LayoutKeys::needleWidth]);
    meter.hubRadius = readFloat (object[LayoutKeys::hubRadius]);
    meter.cornerRadius = readFloat (object[LayoutKeys::cornerRadius]);
    meter.needleColour = readOpaqueColour (object[LayoutKeys::needleColour]);
    meter.hubColour = readOpaqueColour (object[LayoutKeys::hubColour]);
    meter.sweepDegrees = readRaisedRange (object[LayoutKeys::sweepDegrees]);

    for (const auto& tick : readArray (object[LayoutKeys::tickValues]))
        meter.tickValues.push_back (readFloat (tick));

    if (hasValue (object, LayoutKeys::vuRange))
    {
        meter.vuRange = readRaisedRange (object[LayoutKeys::vuRange]);
        meter.referenceDbfs = readFloat (object[LayoutKeys::referenceDbfs]);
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

// The framework's JSON reader descends one call per array or object, so
// deep enough nesting overflows the stack. A layout of ours nests four
// levels; brackets inside strings do not count.
constexpr int kMaxNesting = 32;

bool nestsTooDeeplyToRead (std::string_view text)
{
    auto depth = 0;
    auto inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if ((c == '[' || c == '{') && ++depth > kMaxNesting)
            return true;
        else if (c == ']' || c == '}')
            --depth;
    }
    return false;
}

bool isReadable (std::string_view text)
{
    return ! hasDigitRunTooLongToRead (text) && ! nestsTooDeeplyToRead (text);
}
} // namespace

FaceplateLayout parseFaceplateLayout (const juce::String& untrustedText)
{
    // JSON::parse yields a void var for text that is not JSON, and text the
    // reader cannot take is treated the same; every read below then gives
    // zero or emptiness.
    const auto jsonText = withWellFormedUtf8 (untrustedText);
    const auto document = isReadable (jsonText.toRawUTF8()) ? juce::JSON::parse (jsonText) : juce::var();

    FaceplateLayout layout;
    layout.width = readFloat (document[LayoutKeys::width]);
    layout.height = readFloat (document[LayoutKeys::height]);
    layout.assetScale = readFloat (document[LayoutKeys::assetScale]);

    for (const auto& knob : readArray (document[LayoutKeys::knobs]))
        layout.knobs.push_back (readKnob (knob));

    for (const auto& button : readArray (document[LayoutKeys::buttons]))
        layout.buttons.push_back ({ readString (button[LayoutKeys::param]), readRect (button[LayoutKeys::rect]) });

    for (const auto& lever : readArray (document[LayoutKeys::switches]))
        layout.switches.push_back ({ readString (lever[LayoutKeys::param]), readRect (lever[LayoutKeys::slot]) });

    if (hasValue (document, LayoutKeys::meter))
        readMeter (document[LayoutKeys::meter], layout.meter);
    if (hasValue (document, LayoutKeys::outputMeter))
        readMeter (document[LayoutKeys::outputMeter], layout.outputMeter);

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
