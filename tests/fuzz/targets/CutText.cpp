// The text a user types into a host's field for the low or high cut. The
// first byte chooses the parameter; the rest is the text. Whatever is typed,
// the parameter must get a finite value inside its range.

#include "fuzz/targets/FuzzSupport.h"

#include "state/ParameterIds.h"
#include "state/ParameterLayout.h"

namespace
{
using larchmere::fuzz::FuzzPlugin;
using larchmere::fuzz::require;
namespace ids = larchmere::ParameterIds;
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto isLowCut = (data[0] & 1) == 0;
    const auto text = larchmere::fuzz::textOf (data + 1, size - 1);

    (void)larchmere::cutValueFromText (text, isLowCut);

    auto* parameter =
        FuzzPlugin::get().processor.parameters.getParameter (isLowCut ? ids::delayLowCut : ids::delayHighCut);
    const auto normalised = parameter->getValueForText (text);
    require (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f, "typed cut inside its range");
    const auto plain = parameter->convertFrom0to1 (normalised);
    const auto& range = parameter->getNormalisableRange();
    require (std::isfinite (plain) && plain >= range.start && plain <= range.end,
             "typed cut in hertz inside its range");
    return 0;
}

std::vector<std::string> larchmereFuzzSeeds()
{
    std::vector<std::string> seeds;
    for (const auto hz : larchmere::kLowCutScaleHz)
        seeds.push_back (std::string (1, '\0') + larchmere::lowCutText (hz).toStdString());
    for (const auto hz : larchmere::kHighCutScaleHz)
        seeds.push_back (std::string (1, '\1') + larchmere::highCutText (hz).toStdString());
    seeds.push_back (std::string (1, '\0') + "off");
    seeds.push_back (std::string (1, '\1') + " 5.5 kHz");
    seeds.push_back (std::string (1, '\0') + "-1e3 Hz");
    return seeds;
}
