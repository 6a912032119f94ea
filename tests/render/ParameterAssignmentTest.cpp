// How "--set ID=VALUE" reads values: plain numbers in the parameter's units,
// the parameter's own value texts, and clear refusals naming the range.

#include "ParameterAssignment.h"
#include "helpers/JuceTestSupport.h"

#include <gtest/gtest.h>

namespace larchmere::test
{
// Both tests build a processor and pass each row's ID and text to ParameterAssignment::parse along
// with that processor's parameters. The first table holds texts that must give a parameter, an
// empty error and the expected plain value; the second holds texts that must give a null parameter
// and an error containing the expected words. Each loop puts its row in a SCOPED_TRACE, so a
// failure shows which assignment it came from.
TEST (ParameterAssignment, ReadsPlainValuesAndValueTexts)
{
    auto processor = makeProcessor();
    struct Case
    {
        const char* id;
        const char* text;
        float expected;
        float tolerance;
    };
    // A bare number is already a plain value, so delayTime 4.5 is a knob position, while 300 ms
    // has to come back as position 5. Case does not matter in choice names: ping-pong finds
    // Ping-Pong, index 1.
    const Case cases[] = {
        { "delayTime", "4.5", 4.5f, 1.0e-6f },
        { "delayTime", "300 ms", 5.0f, 1.0e-4f }, // the knob position showing that time
        { "delayTime", "1.00 s", 8.0f, 1.0e-4f },
        { "delayMode", "Reverse", 2.0f, 0.0f },
        { "delayMode", "ping-pong", 1.0f, 0.0f },
        { "delayMode", "3", 3.0f, 0.0f },
        { "delayNote", "1/8D", 4.0f, 0.0f },
        { "delayHeads", "1+2", 1.0f, 0.0f },
        { "delayHighCut", "5k", 5000.0f, 0.5f },
        { "delayHighCut", "12.5 kHz", 12500.0f, 1.0f },
        { "delayHighCut", "Off", 20000.0f, 0.0f },
        { "delayLowCut", "off", 20.0f, 0.0f },
        { "delayLowCut", "250 Hz", 250.0f, 0.05f },
        { "delayFeedback", "40.4", 40.0f, 0.0f }, // snapped to the 1 % step
        { "delayFeedback", "55%", 55.0f, 0.0f },
        { "outputGain", "-3.5 dB", -3.5f, 1.0e-5f },
        { "delayOn", "off", 0.0f, 0.0f },
        { "masterBypass", "1", 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + "=" + c.text);
        const auto result = ParameterAssignment::parse (processor->parameters, c.id, c.text);
        // ASSERT ends the whole test at the first bad row, so the value is compared only after a
        // successful parse.
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        ASSERT_NE (result.parameter, nullptr);
        EXPECT_NEAR (result.plainValue, c.expected, c.tolerance);
    }
}

TEST (ParameterAssignment, RefusesWhatItCannotReadAndNamesTheRange)
{
    auto processor = makeProcessor();
    struct Case
    {
        const char* id;
        const char* text;
        const char* message;
    };
    // The range is quoted in the units the user typed: 12 is answered with 0 to 9, 5 s with 20 ms
    // to 2.00 s. A choice index of 1.5 is refused, not rounded.
    const Case cases[] = {
        { "nosuch", "1", "Unknown parameter \"nosuch\". Valid IDs: delayOn, delayTime," },
        { "delayTime", "12", "delayTime=12 is out of range: delayTime takes 0 to 9" },
        { "delayTime", "5 s", "20 ms to 2.00 s" },
        { "delayTime", "", "needs a value" },
        { "delayFeedback", "lots", "delayFeedback needs a number (0 to 100 %)" },
        { "delayFeedback", "101", "takes 0 to 100 %" },
        { "delayFeedback", "40 Hz", "cannot read the unit \"Hz\"" },
        { "delayFeedback", "1e999", "needs a number" },
        { "delayHighCut", "1k", "1500 to 20000 Hz" },
        { "delayMode", "4", "Tape, Ping-Pong, Reverse, Octave (or 0 to 3)" },
        { "delayMode", "1.5", "out of range" },
        { "delayMix", "off", "cannot be switched off" },
        { "delayOn", "maybe", "takes on or off" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + "=" + c.text);
        const auto result = ParameterAssignment::parse (processor->parameters, c.id, c.text);
        EXPECT_EQ (result.parameter, nullptr);
        EXPECT_TRUE (result.error.contains (c.message)) << result.error.toStdString();
    }
}
} // namespace larchmere::test
