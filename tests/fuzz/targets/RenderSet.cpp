// larchmere-render's "--set ID=VALUE": the text before the first "=" is the
// ID, the rest the value. The bytes arrive as the tool's main function hands
// every argument on, through the text gate. A value is either refused with a
// message or taken as a finite plain value inside the parameter's range.

#include "fuzz/targets/FuzzSupport.h"

#include "ParameterAssignment.h"
#include "state/UntrustedText.h"

namespace
{
using larchmere::fuzz::FuzzPlugin;
using larchmere::fuzz::require;
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = larchmere::textFromUntrustedBytes (data, size);
    const auto id = text.upToFirstOccurrenceOf ("=", false, false);
    const auto value = text.fromFirstOccurrenceOf ("=", false, false);

    auto& tree = FuzzPlugin::get().processor.parameters;
    const auto result = ParameterAssignment::parse (tree, id, value);
    if (result.error.isNotEmpty())
        return 0;

    require (result.parameter != nullptr, "an accepted value names its parameter");
    const auto& range = result.parameter->getNormalisableRange();
    require (std::isfinite (result.plainValue) && result.plainValue >= range.start && result.plainValue <= range.end,
             "an accepted value lies inside the range");
    ParameterAssignment::apply (*result.parameter, result.plainValue);
    const auto normalised = result.parameter->getValue();
    require (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f, "the parameter stays in range");
    (void)ParameterAssignment::describeRange (*result.parameter);
    return 0;
}

std::vector<std::string> larchmereFuzzSeeds()
{
    return { "delayMix=40",      "delayMode=Reverse", "delayHighCut=5k",     "delayLowCut=off",
             "delayTime=300 ms", "delayTime=7.5",     "delayOn=off",         "outputGain=-6 dB",
             "delayNote=1/8T",   "delayHeads=2",      "delayFeedback=100 %", "delayDuck=-20" };
}
