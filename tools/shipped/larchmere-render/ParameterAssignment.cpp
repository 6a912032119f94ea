/*
 * Turns the text given for a parameter ID into a checked plain value, and separately writes such a
 * value to the parameter. parse() looks the ID up and picks a switch, choice or continuous reader
 * by the parameter's type; that reader ends in success() or failure(), so a Result carries either
 * a parameter or an error. Nothing changes in the plug-in until apply() is called with the parsed
 * value. The refusal messages for continuous values quote describeRange(), so what the user is
 * told follows the same range the check uses.
 */
#include "ParameterAssignment.h"

#include "TextNumbers.h"
#include "state/ParameterIds.h"
#include "state/ParameterLayout.h"

#include <cmath>

namespace
{
// Scales "5k" to 5000 for Hz parameters and "0.3 s" to 300 ms for the delay time.
constexpr double kKilo = 1000.0;
constexpr double kRangeTolerance = 1.0e-6; // relative to the range's span
constexpr int kTimeSearchSteps = 60;       // bisection steps: far below float resolution

using Result = ParameterAssignment::Result;

// Leaves the parameter pointer null, so callers must look at the error before using the result.
Result failure (juce::String message)
{
    Result result;
    result.error = std::move (message);
    return result;
}

// Expects a value already inside the range. It is narrowed to float and snapped to the range's
// legal steps, so the stored value can differ slightly from the one typed.
Result success (juce::RangedAudioParameter& parameter, double plain)
{
    const auto& range = parameter.getNormalisableRange();
    Result result;
    result.parameter = &parameter;
    result.plainValue = range.snapToLegalValue (float (plain));
    return result;
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// Only these eight words count, in any letter case and with outer spaces ignored; another number
// such as "2" is refused rather than read as on.
Result parseSwitch (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    if (t == "1" || t == "on" || t == "true" || t == "yes")
        return success (parameter, 1.0);
    if (t == "0" || t == "off" || t == "false" || t == "no")
        return success (parameter, 0.0);
    return failure (parameter.getParameterID() + " takes on or off (1 or 0), not " + quoted (text) + ".");
}

Result parseChoice (juce::AudioParameterChoice& parameter, const juce::String& text)
{
    const auto& choices = parameter.choices;
    const auto accepted = choices.joinIntoString (", ") + " (or 0 to " + juce::String (choices.size() - 1) + ")";

    // Names are tried before indices, so a choice whose name is itself a number is picked by that
    // name.
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].equalsIgnoreCase (text.trim()))
            return success (parameter, i);

    // Any number that matched no name is treated as an index, so it gets the range message. With
    // four choices "3" picks the last, while "4", "-1" and "2.5" are all out of range.
    if (textnumbers::parseNumber (text))
    {
        const auto number = textnumbers::parseWholeNumber (text);
        if (! number || *number < 0 || *number >= choices.size())
            return failure (parameter.getParameterID() + "=" + text +
                            " is out of range: " + parameter.getParameterID() + " takes " + accepted + ".");
        return success (parameter, double (*number));
    }
    return failure (parameter.getParameterID() + " takes " + accepted + ", not " + quoted (text) + ".");
}

// Judged from the text shown at the default value rather than from the label, so a default
// displayed in "kHz" counts too.
bool showsHertz (const juce::RangedAudioParameter& parameter)
{
    return parameter.getText (parameter.getDefaultValue(), 0).endsWith ("Hz");
}

bool isDelayTime (const juce::RangedAudioParameter& parameter)
{
    return parameter.getParameterID() == larchmere::ParameterIds::delayTime;
}

// The knob position whose time is `ms`; the scale rises monotonically.
double delayTimePositionForMs (double ms)
{
    // Positions run from 0 to the last index of the scale. Each step halves the interval and keeps
    // the wanted time between the two ends, so `ms` must already lie within the scale; outside it
    // the search would merely settle at one end.
    double low = 0.0;
    double high = double (larchmere::kDelayTimeScaleMs.size() - 1);
    for (int step = 0; step < kTimeSearchSteps; ++step)
    {
        const auto middle = 0.5 * (low + high);
        (larchmere::delayTimeMsFromPosition (middle) < ms ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

// `ms` is the converted time while `text` is what the user typed, so a refusal of "90 s" quotes
// that and not 90000. The result holds a knob position, not milliseconds.
Result parseDelayTime (juce::RangedAudioParameter& parameter, const juce::String& text, double ms)
{
    const auto shortest = larchmere::kDelayTimeScaleMs.front();
    const auto longest = larchmere::kDelayTimeScaleMs.back();
    const auto tolerance = kRangeTolerance * (longest - shortest);
    if (ms < shortest - tolerance || ms > longest + tolerance)
        return failure (parameter.getParameterID() + "=" + text + " is out of range: " + parameter.getParameterID() +
                        " takes " + ParameterAssignment::describeRange (parameter) + ".");
    return success (parameter, delayTimePositionForMs (juce::jlimit (shortest, longest, ms)));
}

// Finds the end of the range that the parameter displays as "Off", trying the low end first, and
// returns it in plain units. No value means neither end switches it off.
std::optional<double> offValue (const juce::RangedAudioParameter& parameter)
{
    if (parameter.getText (0.0f, 0) == "Off")
        return parameter.getNormalisableRange().start;
    if (parameter.getText (1.0f, 0) == "Off")
        return parameter.getNormalisableRange().end;
    return std::nullopt;
}

Result parseContinuous (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto id = parameter.getParameterID();
    // Handled before the number is read, because "off" does not start with one and would be
    // refused below.
    if (text.trim().equalsIgnoreCase ("off"))
    {
        if (const auto off = offValue (parameter))
            return success (parameter, *off);
        return failure (id + " cannot be switched off; it takes " + ParameterAssignment::describeRange (parameter) +
                        ".");
    }

    const auto reading = textnumbers::parseNumberWithUnit (text);
    if (! reading)
        return failure (id + " needs a number (" + ParameterAssignment::describeRange (parameter) + "), not " +
                        quoted (text) + ".");

    auto plain = reading->number;
    const auto& unit = reading->unit;
    const auto label = parameter.getLabel();
    // A bare number is always in the parameter's own units, which for the delay time means a knob
    // position: "3" is position 3, "3 ms" is a time.
    const auto plainUnits = unit.isEmpty() || (label.isNotEmpty() && unit.equalsIgnoreCase (label)) ||
                            (showsHertz (parameter) && unit.equalsIgnoreCase ("Hz"));
    if (! plainUnits)
    {
        // Each conversion is tied to its kind of parameter, so "5k" on one that does not show Hz,
        // or "2 s" on one that is not the delay time, is refused as an unknown unit.
        if (showsHertz (parameter) && (unit.equalsIgnoreCase ("k") || unit.equalsIgnoreCase ("kHz")))
            plain *= kKilo;
        else if (isDelayTime (parameter) && unit.equalsIgnoreCase ("ms"))
            return parseDelayTime (parameter, text, plain);
        else if (isDelayTime (parameter) && unit.equalsIgnoreCase ("s"))
            return parseDelayTime (parameter, text, plain * kKilo);
        else
            return failure (id + " cannot read the unit " + quoted (unit) + " in " + quoted (text) + "; it takes " +
                            ParameterAssignment::describeRange (parameter) + ".");
    }

    const auto& range = parameter.getNormalisableRange();
    // The range's ends are floats: a start of 0.1f widens to about 0.1000000015, so a typed 0.1
    // would fall just below it without some slack. Over 0 to 9 the slack is 0.000009, so 9.000005
    // is accepted and then clamped to 9, while 9.1 is refused.
    const auto tolerance = kRangeTolerance * double (range.end - range.start);
    if (plain < range.start - tolerance || plain > range.end + tolerance)
        return failure (id + "=" + text + " is out of range: " + id + " takes " +
                        ParameterAssignment::describeRange (parameter) + ".");
    return success (parameter, juce::jlimit (double (range.start), double (range.end), plain));
}
} // namespace

Result ParameterAssignment::parse (juce::AudioProcessorValueTreeState& tree,
                                   const juce::String& id,
                                   const juce::String& valueText)
{
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
    {
        juce::StringArray ids;
        // The cast is needed because the processor's list holds the base parameter type, which is
        // not searched for an ID here.
        for (auto* p : tree.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                ids.add (ranged->getParameterID());
        return failure ("Unknown parameter " + quoted (id) + ". Valid IDs: " + ids.joinIntoString (", ") + ".");
    }
    // Checked ahead of the type dispatch so that an empty value gets one message for every kind of
    // parameter.
    if (valueText.trim().isEmpty())
        return failure (id + " needs a value: " + id + "=VALUE with " + describeRange (*parameter) + ".");

    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        return parseSwitch (*parameter, valueText);
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return parseChoice (*choice, valueText);
    return parseContinuous (*parameter, valueText);
}

// Takes plain units, as in Result::plainValue, and converts them because the host call expects 0
// to 1. The gesture calls must stay paired around it.
void ParameterAssignment::apply (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    parameter.endChangeGesture();
}

juce::String ParameterAssignment::describeRange (const juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "off/on (0 or 1)";
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices.joinIntoString (", ");

    const auto& range = parameter.getNormalisableRange();
    auto text = textnumbers::format (range.start) + " to " + textnumbers::format (range.end);
    // The delay time's numbers are knob positions, so instead of a unit it gets the times shown at
    // both ends appended below.
    if (const auto unit = unitOf (parameter); unit.isNotEmpty() && ! isDelayTime (parameter))
        text << " " << unit;
    if (isDelayTime (parameter))
        text << " (knob position; or " << parameter.getText (0.0f, 0) << " to " << parameter.getText (1.0f, 0) << ")";
    return text;
}

// The delay time is tested first so that its unit is "position" whatever its text or label says.
juce::String ParameterAssignment::unitOf (const juce::RangedAudioParameter& parameter)
{
    if (isDelayTime (parameter))
        return "position";
    if (showsHertz (parameter))
        return "Hz";
    return parameter.getLabel();
}
