// The published parameters as a host sees them: order, names, ranges,
// defaults, the delay-time and cut scales, and the texts both ways.

#include "state/ParameterLayout.h"
#include "helpers/JuceTestSupport.h"
#include "state/UntrustedText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

using namespace larchmere;

namespace
{
// One row of the table below, held in plain units because that is how a range is declared; the
// normalised 0..1 values are checked further down.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    // For choice parameters these are list indices, so nine notes give 0..8 and four modes give
    // 0..3; for on/off parameters they are 0 and 1.
    float minimum, maximum, defaultValue;
    // Empty where the value text carries its own unit ("300 ms", "100 Hz"). Feedback and output
    // gain show a bare "25" or "-3.5", so their unit has to come from here.
    const char* label;
};

// The host's parameter order, with each parameter's plain range and default.
const ExpectedParameter kExpected[] = {
    { "delayOn", "Delay", 0, 1, 1, "" },
    { "delayTime", "Delay Time", 0, 9, 5, "" },
    { "delayNote", "Delay Note", 0, 8, 0, "" },
    { "delaySync", "Delay Sync", 0, 1, 1, "" },
    { "delayFeedback", "Feedback", 0, 100, 25, "%" },
    { "delayWowFlutter", "Delay Wow / Flutter", 0, 100, 30, "%" },
    { "delaySaturation", "Delay Saturation", 0, 100, 40, "%" },
    { "delayTone", "Delay Tone", 0, 10, 5, "" },
    { "delayMix", "Delay Mix", 0, 100, 30, "%" },
    { "delayWidth", "Delay Width", 0, 100, 100, "%" },
    { "delayLowCut", "Delay Low Cut", 20, 1000, 100, "" },
    { "delayHighCut", "Delay High Cut", 1500, 20000, 8000, "" },
    { "delayMode", "Delay Mode", 0, 3, 0, "" },
    { "delayHeads", "Delay Heads", 0, 3, 0, "" },
    { "delayDuck", "Delay Duck", -40, 0, 0, "dB" },
    { "outputGain", "Output", -12, 12, 0, "dB" },
    { "masterBypass", "Bypass", 0, 1, 0, "" },
};

// GoogleTest builds a new fixture for each test, so each one starts with its own processor at its
// initial values.
class ParameterLayoutTest : public ::testing::Test
{
protected:
    std::unique_ptr<LarchmereEffectsAudioProcessor> processor = test::makeProcessor();

    // getText takes a normalised value, so the plain one is converted first, which also snaps it
    // to the parameter's step. 64 caps the text's length.
    juce::String textFor (const char* id, float plain)
    {
        auto& p = test::parameter (*processor, id);
        return p.getText (p.convertTo0to1 (plain), 64);
    }

    // The reverse path: getValueForText answers in 0..1, and converting back gives a plain value
    // inside the range. Typing "-5" into the low cut therefore arrives as 20.
    float valueFromText (const char* id, const char* text)
    {
        auto& p = test::parameter (*processor, id);
        return p.convertFrom0to1 (p.getValueForText (text));
    }
};
} // namespace

TEST_F (ParameterLayoutTest, HostSeesSeventeenParametersInOrderWithRangesDefaultsAndLabels)
{
    const auto& parameters = processor->getParameters();
    // This must stop the test on a mismatch: the loop indexes kExpected by the processor's count,
    // and an extra parameter would read past the table.
    ASSERT_EQ (parameters.size(), int (std::size (kExpected)));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = kExpected[i];
        // The processor's list holds a base type without ID or range, so each entry is cast, and a
        // null result ends the test before it is used.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (p->getParameterID(), expected.id);
        EXPECT_EQ (p->getName (100), expected.name);
        EXPECT_EQ (p->getLabel(), expected.label);
        // JUCE's Audio Unit wrapper sorts parameters by version hint before anything else, so a
        // differing hint would move a parameter in that host's list.
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().start, expected.minimum);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, expected.maximum);
        // The default is stored normalised and comes back through the parameter's scale in float,
        // hence a tolerance where the range ends are compared as floats.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), expected.defaultValue, 1.0e-3f);
        // A new processor must also stand at its defaults, not merely publish them.
        EXPECT_NEAR (test::plainValue (*processor, expected.id), expected.defaultValue, 1.0e-3f);
    }
}

TEST_F (ParameterLayoutTest, ChoiceTextsAreTheMusicalNamesInOrder)
{
    // The order is a contract, not just display: saved states hold the index, so moving an entry
    // changes what existing projects play. The lengths rise throughout, which puts "1/4T" (2/3 of
    // a quarter) at 3 before "1/8D" (3/4) at 4.
    const juce::StringArray notes { "1/16", "1/8T", "1/8", "1/4T", "1/8D", "1/4", "1/4D", "1/2", "1/1" };
    const juce::StringArray modes { "Tape", "Ping-Pong", "Reverse", "Octave" };
    const juce::StringArray heads { "1", "1+2", "2+3", "1+2+3" };
    // Casting to a reference throws when the parameter is not a choice, so a changed parameter
    // type fails the test instead of dereferencing null.
    auto choicesOf = [this] (const char* id)
    { return dynamic_cast<juce::AudioParameterChoice&> (test::parameter (*processor, id)).choices; };

    EXPECT_EQ (choicesOf ("delayNote"), notes);
    EXPECT_EQ (choicesOf ("delayMode"), modes);
    EXPECT_EQ (choicesOf ("delayHeads"), heads);
    EXPECT_EQ (textFor ("delayNote", 4), "1/8D");
}

TEST (DelayTimeScale, IntegerPositionsLandOnScalePointsAndHalvesAreGeometricMeans)
{
    for (int position = 0; position <= 9; ++position)
        EXPECT_NEAR (delayTimeMsFromPosition (position), kDelayTimeScaleMs[size_t (position)], 1.0e-9);

    // Position 4.5 lies between the 200 ms and 300 ms points and gives about 244.9 ms, not the
    // arithmetic 250. The two checks after it show that positions outside 0..9 hold at the end
    // points.
    EXPECT_NEAR (delayTimeMsFromPosition (4.5), std::sqrt (200.0 * 300.0), 1.0e-9);
    EXPECT_NEAR (delayTimeMsFromPosition (-3.0), 20.0, 1.0e-9);
    EXPECT_NEAR (delayTimeMsFromPosition (12.0), 2000.0, 1.0e-9);
}

TEST_F (ParameterLayoutTest, NormalisedValuesFollowTheScales)
{
    struct Case
    {
        const char* id;
        float plain;
        float normalised;
    };
    // Every row is checked in both directions. Delay time and duck are linear in their plain value
    // (4.5 of 9 is 0.5), while the cuts follow scale points: 100 Hz at 0.4 and 200 Hz at 0.6 put
    // 0.5 at their geometric mean, about 141.4 Hz, which is checked after the loop.
    const Case cases[] = {
        { "delayTime", 0.0f, 0.0f },       { "delayTime", 4.5f, 0.5f },        { "delayTime", 9.0f, 1.0f },
        { "delayLowCut", 20.0f, 0.0f },    { "delayLowCut", 100.0f, 0.4f },    { "delayLowCut", 200.0f, 0.6f },
        { "delayLowCut", 1000.0f, 1.0f },  { "delayHighCut", 1500.0f, 0.0f },  { "delayHighCut", 3000.0f, 0.2f },
        { "delayHighCut", 8000.0f, 0.6f }, { "delayHighCut", 20000.0f, 1.0f }, { "delayDuck", -20.0f, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.plain));
        auto& p = test::parameter (*processor, c.id);
        EXPECT_NEAR (p.convertTo0to1 (c.plain), c.normalised, 1.0e-6f);
        // The tolerance grows with the value: 0.2 at 20000 but 0.0002 at 20. For a plain 0 it is
        // zero, so that row must come back exactly.
        EXPECT_NEAR (p.convertFrom0to1 (c.normalised), c.plain, std::abs (c.plain) * 1.0e-5f);
    }

    // Cut scales clamp but never snap; stepped parameters snap to their step.
    EXPECT_NEAR (test::parameter (*processor, "delayLowCut").convertFrom0to1 (0.5f),
                 std::sqrt (100.0f * 200.0f),
                 0.01f);
    auto& feedback = test::parameter (*processor, "delayFeedback");
    // The step is 1, so 42.4 falls to 42; 140 is held at the top of the range.
    EXPECT_FLOAT_EQ (feedback.getNormalisableRange().snapToLegalValue (42.4f), 42.0f);
    EXPECT_FLOAT_EQ (feedback.getNormalisableRange().snapToLegalValue (140.0f), 100.0f);
}

// The value texts both ways, in the classic locale and in one whose decimal
// separator is a comma: hosts commonly switch the C library to the user's
// locale, and the texts must still read "1.00 s" like the framework's own.
class ParameterTextTest : public ParameterLayoutTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        // Must run before the locale is switched, and must copy: the C library may overwrite the
        // returned string on the next setlocale call.
        previousLocale = std::setlocale (LC_ALL, nullptr);
        // setlocale returns null and changes nothing for a missing locale. Without this stop the
        // test would run in the old locale and pass without ever meeting a decimal comma.
        ASSERT_NE (std::setlocale (LC_ALL, GetParam()), nullptr)
            << "locale " << GetParam() << " is not installed (scripts/setup.sh installs it)";
    }

    // The locale belongs to the whole process, so leaving it switched would affect later tests.
    // GoogleTest calls this even when SetUp failed, by which time previousLocale is already
    // filled.
    void TearDown() override { std::setlocale (LC_ALL, previousLocale.c_str()); }

    std::string previousLocale;
};

// Each TEST_P of this fixture runs once per locale against the same expected texts, so a row can't
// depend on the separator.
INSTANTIATE_TEST_SUITE_P (Locales, ParameterTextTest, ::testing::Values ("C", "de_DE.UTF-8"));

TEST_P (ParameterTextTest, ValueTextsShowTheUnitsAMusicianExpects)
{
    struct Case
    {
        const char* id;
        float plain;
        const char* text;
    };
    // Delay times are given as scale positions, so 5 means 300 ms. A cut reads "Off" near the end
    // where it removes least: the low cut at 20.15 but no longer at 20.3, the high cut already at
    // 19800.
    const Case cases[] = {
        { "delayTime", 0.0f, "20 ms" },          { "delayTime", 5.0f, "300 ms" },
        { "delayTime", 8.0f, "1.00 s" },         { "delayTime", 9.0f, "2.00 s" },
        { "delayLowCut", 20.0f, "Off" },         { "delayLowCut", 20.15f, "Off" },
        { "delayLowCut", 20.3f, "20 Hz" },       { "delayLowCut", 100.0f, "100 Hz" },
        { "delayLowCut", 1000.0f, "1.00 kHz" },  { "delayHighCut", 19800.0f, "Off" },
        { "delayHighCut", 20000.0f, "Off" },     { "delayHighCut", 8000.0f, "8.00 kHz" },
        { "delayHighCut", 1500.0f, "1.50 kHz" }, { "delayFeedback", 25.0f, "25" },
        { "outputGain", -3.5f, "-3.5" },         { "delayTone", 5.0f, "5.0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.plain));
        EXPECT_EQ (textFor (c.id, c.plain), c.text);
    }
}

TEST (DelayTimeText, JustBelowOneSecondStaysInMilliseconds)
{
    // A position whose time lies in [999.5, 1000) reads 1000 ms, not 1.00 s.
    const double position = 7.0 + std::log (999.7 / 750.0) / std::log (1000.0 / 750.0);
    // These two check the set-up. Inverting the scale between 750 ms (7) and 1000 ms (8) for 999.7
    // ms gives about 7.999; if the scale points move, the test stops here instead of reporting a
    // misleading text.
    ASSERT_GE (delayTimeMsFromPosition (position), 999.5);
    ASSERT_LT (delayTimeMsFromPosition (position), 1000.0);
    EXPECT_EQ (delayTimeText (position), "1000 ms");
}

TEST (CutText, WholeHertzRoundHalvesToEven)
{
    // 100.5 and 101.5 are exact in binary, so both are true ties; rounding halves up would turn
    // the first into 101 Hz.
    EXPECT_EQ (lowCutText (100.5), "100 Hz");
    EXPECT_EQ (lowCutText (101.5), "102 Hz");
    EXPECT_EQ (lowCutText (999.4), "999 Hz");
}

TEST_P (ParameterTextTest, TypedCutTextsAreReadAsHertz)
{
    struct Case
    {
        const char* id;
        const char* text;
        float hz;
    };
    // "Off" selects the end that means off, 20000 for the high cut and 20 for the low cut. Text
    // without a usable number reads as 0 instead and is clamped to the bottom, so "abc" gives the
    // high cut 1500. "99K" is 99000, clamped to 20000.
    const Case cases[] = {
        { "delayHighCut", "2k", 2000.0f },
        { "delayHighCut", "1.5 kHz", 1500.0f },
        { "delayHighCut", "  OFF  ", 20000.0f },
        { "delayLowCut", "off", 20.0f },
        { "delayLowCut", "250", 250.0f },
        { "delayLowCut", "  120 Hz", 120.0f },
        { "delayLowCut", "abc", 20.0f },
        { "delayHighCut", "abc", 1500.0f },
        { "delayHighCut", "1.2e4", 12000.0f },
        { "delayHighCut", "99K", 20000.0f },
        { "delayLowCut", "-5", 20.0f },
        { "delayLowCut", "inf", 20.0f },
        { "delayHighCut", "1e2147483648", 1500.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " '" + c.text + "'");
        EXPECT_NEAR (valueFromText (c.id, c.text), c.hz, c.hz * 1.0e-4f);
    }
}

// A host can hand over typed text holding bytes that are not UTF-8 (an LV2
// host its own bytes, a VST3 host UTF-16 with lone surrogates), or numbers
// too long for the framework's number reader. Every parameter reads such text
// exactly as the same text made well-formed, within its range, and never
// reads past its end.
TEST_F (ParameterLayoutTest, HostileTypedTextReadsAsItsWellFormedFormInsideTheRange)
{
    // The literal holding 12 is split because a hex escape takes every hex digit that follows it.
    // Sequences cut short at the end matter most: a decoder that believes the lead byte's length
    // would go beyond the text.
    const std::string typedBytes[] = { "\xfa",
                                       "5\xc0\xaf",
                                       "\xe2"
                                       "12",
                                       "2k\xff",
                                       "on\xed\xa0\x80",
                                       "Tape\x80",
                                       "\xf0\x9f\x8e",
                                       "1e2147483648",
                                       "-2147483648",
                                       "nan",
                                       "-inf",
                                       "1e99" };
    // Looping over the processor's own list brings on/off and choice parameters in too, and covers
    // a newly added parameter without a change here.
    for (auto* parameter : processor->getParameters())
    {
        for (const auto& bytes : typedBytes)
        {
            SCOPED_TRACE (juce::String (parameter->getName (64)) + " " +
                          juce::String::toHexString (bytes.data(), int (bytes.size())));
            // The explicit-length constructor keeps the bytes as they are, as a
            // host's text would arrive.
            const juce::String raw (juce::CharPointer_UTF8 (bytes.data()),
                                    juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
            const auto normalised = parameter->getValueForText (raw);
            EXPECT_TRUE (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f);
            // Exact equality is intended: both texts go through the same reader, so any difference
            // comes from how the malformed bytes were decoded.
            EXPECT_EQ (normalised, parameter->getValueForText (textFromUntrustedBytes (bytes)));
        }
    }
}

// A host records what typed text becomes as automation: text that reads as
// no finite number must not become NaN there, nor a clamp to one end.
TEST_F (ParameterLayoutTest, NonFiniteNumbersTypedIntoANumberGiveItsDefault)
{
    // The cuts are left out because they follow another rule: "inf" typed into the low cut reads
    // as 0 and clamps to 20.
    for (const auto* id : { "delayTime", "delayFeedback", "delayTone", "delayDuck", "outputGain" })
    {
        auto& p = test::parameter (*processor, id);
        // 1e99 is finite as a double but beyond the float range of about 3.4e38, so it would
        // become infinite once narrowed.
        for (const auto* text : { "nan", "NaN", "inf", "-inf", "1e99", "-1e99" })
        {
            SCOPED_TRACE (juce::String (id) + " " + text);
            EXPECT_EQ (p.getValueForText (text), p.getDefaultValue());
        }
    }
}

TEST (CutTextToValue, ReadsOnlyALeadingNumber)
{
    // These results come before any clamping, so 0 is returned although it lies below both cut
    // ranges; the parameter brings it inside later. An unfinished exponent is dropped ("1e" is 1),
    // and a number that does not come first is not looked for ("Hz 300" is 0).
    EXPECT_DOUBLE_EQ (cutValueFromText ("3.5k", false), 3500.0);
    EXPECT_DOUBLE_EQ (cutValueFromText (".5k", false), 500.0);
    EXPECT_DOUBLE_EQ (cutValueFromText ("Hz 300", true), 0.0);
    EXPECT_DOUBLE_EQ (cutValueFromText ("+40", true), 40.0);
    EXPECT_DOUBLE_EQ (cutValueFromText ("1e", true), 1.0);
    EXPECT_DOUBLE_EQ (cutValueFromText ("nan", true), 0.0);
}
