#include "state/ParameterLayout.h"

#include "state/ParameterIds.h"
#include "state/UntrustedText.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

namespace larchmere
{
namespace
{
constexpr double kKilo = 1000.0;

// Whole numbers round half to even, as the default floating-point rounding does.
juce::String wholeNumberText (double value, const char* unit)
{
    // Only a faulty host's value that is not a number gets here without one;
    // it has no text, and converting it to an integer is undefined.
    if (! std::isfinite (value))
        return {};
    return juce::String (static_cast<long long> (std::nearbyint (value))) + unit;
}

// JUCE's number texts ignore the C library's locale, which a host may have
// switched to the user's: printf would then write "1,00 s" beside the
// framework's "5.0".
juce::String twoDecimalsText (double value, const char* unit)
{
    constexpr int kDecimalPlaces = 2;
    return juce::String (value, kDecimalPlaces) + unit;
}

// Only the ASCII digits, whatever the locale's classification says.
bool isAsciiDigit (char c)
{
    return c >= '0' && c <= '9';
}

// The number at the start of the text: optional sign, digits with an
// optional decimal point, optional exponent. Anything else ends it. The
// point is always the decimal separator and JUCE converts with the classic
// locale, so the process's locale never changes the value.
double leadingNumber (const juce::String& text)
{
    const auto s = text.trimStart().toStdString();
    size_t end = 0;
    auto digitsFrom = [&s] (size_t pos)
    {
        while (pos < s.size() && isAsciiDigit (s[pos]))
            ++pos;
        return pos;
    };

    if (end < s.size() && (s[end] == '+' || s[end] == '-'))
        ++end;
    const auto integerEnd = digitsFrom (end);
    auto mantissaEnd = integerEnd;
    bool hasDigits = integerEnd > end;
    if (mantissaEnd < s.size() && s[mantissaEnd] == '.')
    {
        mantissaEnd = digitsFrom (integerEnd + 1);
        hasDigits = hasDigits || mantissaEnd > integerEnd + 1;
    }
    if (! hasDigits)
        return 0.0;

    end = mantissaEnd;
    if (end < s.size() && (s[end] == 'e' || s[end] == 'E'))
    {
        auto exponent = end + 1;
        if (exponent < s.size() && (s[exponent] == '+' || s[exponent] == '-'))
            ++exponent;
        const auto exponentEnd = digitsFrom (exponent);
        if (exponentEnd > exponent)
            end = exponentEnd;
    }

    const auto value = withBoundedExponents (juce::String (s.substr (0, end))).getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

// What `getIntValue() != 0` tells, without gathering the digits in an int
// (whose overflow on a long run, or on INT_MIN negated, is undefined).
bool leadingWholeNumberIsNonZero (const juce::String& text)
{
    const std::string_view bytes (text.trimStart().toRawUTF8());
    auto digits = bytes.substr (bytes.empty() || bytes.front() != '-' ? 0 : 1);
    for (const auto c : digits)
    {
        if (! isAsciiDigit (c))
            return false;
        if (c != '0')
            return true;
    }
    return false;
}

// Typed text reaches every parameter from the host (through its text-to-value
// function) and may hold bytes that are not UTF-8: an LV2 host passes its own
// bytes, a VST3 host UTF-16 that can carry lone surrogates. Each function
// here reads the text only after the gate has made it well-formed (numbers
// with their exponents bounded), and otherwise as the framework's default for
// the type does. Text that reads as no finite number ("nan", "inf", 1e99
// beyond a float) gives the parameter's default: a host records whatever
// comes back as automation, and NaN there would reach every later block.
std::function<float (const juce::String&)> numberFromText (float defaultValue)
{
    return [defaultValue] (const juce::String& text)
    {
        const auto value = withBoundedExponents (withWellFormedUtf8 (text)).getFloatValue();
        return std::isfinite (value) ? value : defaultValue;
    };
}

bool switchFromText (const juce::String& untrustedText)
{
    const auto text = withWellFormedUtf8 (untrustedText);
    const auto lowercase = text.toLowerCase();
    for (const auto* on : { "on", "yes", "true" })
        if (lowercase == TRANS (on))
            return true;
    for (const auto* off : { "off", "no", "false" })
        if (lowercase == TRANS (off))
            return false;
    return leadingWholeNumberIsNonZero (text);
}

juce::NormalisableRange<float> cutRange (const std::array<double, 6>& scale)
{
    return { float (scale.front()),
             float (scale.back()),
             [&scale] (float, float, float x) { return float (cutValueFromNormalised (scale, x)); },
             [&scale] (float, float, float v) { return float (cutNormalisedFromValue (scale, v)); },
             [&scale] (float, float, float v) { return std::clamp (v, float (scale.front()), float (scale.back())); } };
}

std::unique_ptr<juce::AudioParameterFloat> percentParameter (const char* id, const char* name, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, kParameterVersionHint },
        name,
        juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f),
        defaultValue,
        juce::AudioParameterFloatAttributes().withLabel ("%").withValueFromStringFunction (
            numberFromText (defaultValue)));
}

std::unique_ptr<juce::AudioParameterFloat> steppedParameter (const char* id,
                                                             const char* name,
                                                             float low,
                                                             float high,
                                                             float step,
                                                             float defaultValue,
                                                             const char* label)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, kParameterVersionHint },
        name,
        juce::NormalisableRange<float> (low, high, step),
        defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (label).withValueFromStringFunction (
            numberFromText (defaultValue)));
}

std::unique_ptr<juce::AudioParameterFloat>
cutParameter (const char* id, const char* name, const std::array<double, 6>& scale, float defaultValue, bool isLowCut)
{
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withStringFromValueFunction ([isLowCut] (float value, int)
                                                        { return isLowCut ? lowCutText (value) : highCutText (value); })
                          .withValueFromStringFunction ([isLowCut] (const juce::String& text)
                                                        { return float (cutValueFromText (text, isLowCut)); });
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, kParameterVersionHint },
                                                        name,
                                                        cutRange (scale),
                                                        defaultValue,
                                                        attributes);
}

std::unique_ptr<juce::AudioParameterBool> switchParameter (const char* id, const char* name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { id, kParameterVersionHint },
        name,
        defaultValue,
        juce::AudioParameterBoolAttributes().withValueFromStringFunction (switchFromText));
}

std::unique_ptr<juce::AudioParameterChoice>
choiceParameter (const char* id, const char* name, const juce::StringArray& choices)
{
    return std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { id, kParameterVersionHint },
        name,
        choices,
        0,
        juce::AudioParameterChoiceAttributes().withValueFromStringFunction (
            [choices] (const juce::String& text) { return choices.indexOf (withWellFormedUtf8 (text)); }));
}
} // namespace

double delayTimeMsFromPosition (double position)
{
    return scaleValueAt (kDelayTimeScaleMs, position);
}

double cutValueFromNormalised (const std::array<double, 6>& scale, double normalised)
{
    return scaleValueAt (scale, 5.0 * normalised);
}

double cutNormalisedFromValue (const std::array<double, 6>& scale, double value)
{
    const auto v = std::clamp (value, scale.front(), scale.back());
    size_t i = 0;
    while (i + 2 < scale.size() && v > scale[i + 1])
        ++i;
    return (std::log (v / scale[i]) / std::log (scale[i + 1] / scale[i]) + double (i)) / 5.0;
}

juce::String delayTimeText (double position)
{
    const auto ms = delayTimeMsFromPosition (position);
    return ms >= kKilo ? twoDecimalsText (ms / kKilo, " s") : wholeNumberText (ms, " ms");
}

juce::String lowCutText (double hz)
{
    if (hz <= kLowCutOffAtOrBelowHz)
        return "Off";
    return hz >= kKilo ? twoDecimalsText (hz / kKilo, " kHz") : wholeNumberText (hz, " Hz");
}

juce::String highCutText (double hz)
{
    if (hz >= kHighCutOffAtOrAboveHz)
        return "Off";
    return hz >= kKilo ? twoDecimalsText (hz / kKilo, " kHz") : wholeNumberText (hz, " Hz");
}

double cutValueFromText (const juce::String& untrustedText, bool isLowCut)
{
    const auto text = withWellFormedUtf8 (untrustedText);
    if (text.trim().equalsIgnoreCase ("off"))
        return isLowCut ? kLowCutScaleHz.front() : kHighCutScaleHz.back();

    const auto number = leadingNumber (text);
    return text.containsAnyOf ("kK") ? number * kKilo : number;
}

juce::StringArray delayNoteChoices()
{
    return { "1/16", "1/8T", "1/8", "1/4T", "1/8D", "1/4", "1/4D", "1/2", "1/1" };
}

juce::StringArray delayModeChoices()
{
    return { "Tape", "Ping-Pong", "Reverse", "Octave" };
}

juce::StringArray delayHeadsChoices()
{
    return { "1", "1+2", "2+3", "1+2+3" };
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace id = ParameterIds;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (switchParameter (id::delayOn, "Delay", true));
    constexpr float kDefaultDelayTimePosition = 5.0f;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id::delayTime, kParameterVersionHint },
        "Delay Time",
        juce::NormalisableRange<float> (0.0f, 9.0f),
        kDefaultDelayTimePosition,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([] (float value, int) { return delayTimeText (value); })
            .withValueFromStringFunction (numberFromText (kDefaultDelayTimePosition))));
    layout.add (choiceParameter (id::delayNote, "Delay Note", delayNoteChoices()));
    layout.add (switchParameter (id::delaySync, "Delay Sync", true));
    layout.add (percentParameter (id::delayFeedback, "Feedback", 25.0f));
    layout.add (percentParameter (id::delayWowFlutter, "Delay Wow / Flutter", 30.0f));
    layout.add (percentParameter (id::delaySaturation, "Delay Saturation", 40.0f));
    layout.add (steppedParameter (id::delayTone, "Delay Tone", 0.0f, 10.0f, 0.1f, 5.0f, ""));
    layout.add (percentParameter (id::delayMix, "Delay Mix", 30.0f));
    layout.add (percentParameter (id::delayWidth, "Delay Width", 100.0f));
    layout.add (cutParameter (id::delayLowCut, "Delay Low Cut", kLowCutScaleHz, 100.0f, true));
    layout.add (cutParameter (id::delayHighCut, "Delay High Cut", kHighCutScaleHz, 8000.0f, false));
    layout.add (choiceParameter (id::delayMode, "Delay Mode", delayModeChoices()));
    layout.add (choiceParameter (id::delayHeads, "Delay Heads", delayHeadsChoices()));
    layout.add (steppedParameter (id::delayDuck, "Delay Duck", kDuckMinDb, kDuckMaxDb, 0.1f, 0.0f, "dB"));
    layout.add (steppedParameter (id::outputGain, "Output", kOutputGainMinDb, kOutputGainMaxDb, 0.1f, 0.0f, "dB"));
    layout.add (switchParameter (id::masterBypass, "Bypass", false));
    return layout;
}
} // namespace larchmere
