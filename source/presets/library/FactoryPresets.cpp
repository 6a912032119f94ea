#include "presets/library/FactoryPresets.h"

namespace larchmere::presets
{
namespace
{
// Choice indices and knob positions used by the table below.
namespace note
{
constexpr float eighth = 2, dottedEighth = 4, quarter = 5, dottedQuarter = 6, half = 7, whole = 8;
}
namespace mode
{
constexpr float pingPong = 1, reverse = 2, octave = 3;
}
constexpr float kAllThreeHeads = 3;
constexpr float kTime50ms = 1, kTime125ms = 3;
} // namespace

std::vector<FactoryPreset> createFactoryPresets()
{
    // clang-format off
    return {
        { "Default", {} },
        { "Slapback",
          { { "delayOn", 1 }, { "delaySync", 0 }, { "delayTime", kTime125ms }, { "delayFeedback", 10 },
            { "delayMix", 30 }, { "delaySaturation", 45 }, { "delayTone", 6 } } },
        { "Dotted Eighths",
          { { "delayOn", 1 }, { "delaySync", 1 }, { "delayNote", note::dottedEighth }, { "delayFeedback", 40 },
            { "delayMix", 28 }, { "delayWowFlutter", 15 }, { "delayLowCut", 150 } } },
        { "Quarter Echo",
          { { "delayOn", 1 }, { "delaySync", 1 }, { "delayNote", note::quarter }, { "delayFeedback", 35 },
            { "delayMix", 25 } } },
        { "Dub Echo",
          { { "delayOn", 1 }, { "delaySync", 1 }, { "delayNote", note::quarter }, { "delayFeedback", 70 },
            { "delayMix", 35 }, { "delaySaturation", 60 }, { "delayLowCut", 250 }, { "delayHighCut", 3000 } } },
        { "Lo-Fi Echo",
          { { "delayOn", 1 }, { "delaySync", 1 }, { "delayNote", note::eighth }, { "delayFeedback", 45 },
            { "delayMix", 30 }, { "delayWowFlutter", 75 }, { "delaySaturation", 65 }, { "delayTone", 2 } } },
        { "Wide Repeats",
          { { "delayOn", 1 }, { "delaySync", 1 }, { "delayNote", note::eighth }, { "delayFeedback", 40 },
            { "delayMix", 28 }, { "delayWidth", 100 } } },
        { "Ambient Repeats",
          { { "delayOn", 1 }, { "delaySync", 1 }, { "delayNote", note::half }, { "delayFeedback", 65 },
            { "delayMix", 25 }, { "delayWidth", 70 }, { "delayLowCut", 200 }, { "delayHighCut", 5000 } } },
        { "Doubler",
          { { "delayOn", 1 }, { "delaySync", 0 }, { "delayTime", kTime50ms }, { "delayFeedback", 0 },
            { "delayMix", 35 }, { "delayWowFlutter", 45 }, { "delayWidth", 100 } } },
        { "Telephone Echo",
          { { "delayOn", 1 }, { "delaySync", 1 }, { "delayNote", note::quarter }, { "delayFeedback", 45 },
            { "delayMix", 30 }, { "delayLowCut", 500 }, { "delayHighCut", 3000 } } },
        { "Space Heads",
          { { "delayOn", 1 }, { "delaySync", 1 }, { "delayNote", note::eighth }, { "delayHeads", kAllThreeHeads },
            { "delayFeedback", 35 }, { "delayMix", 15 }, { "delayWowFlutter", 40 }, { "delayTone", 4 } } },
        { "Ducked Echo",
          { { "delayOn", 1 }, { "delaySync", 1 }, { "delayNote", note::quarter }, { "delayFeedback", 45 },
            { "delayMix", 35 }, { "delayDuck", -28 } } },
        { "Ping-Pong Eighths",
          { { "delayOn", 1 }, { "delayMode", mode::pingPong }, { "delaySync", 1 }, { "delayNote", note::eighth },
            { "delayFeedback", 45 }, { "delayMix", 30 }, { "delayWidth", 100 }, { "delayLowCut", 150 } } },
        { "Reverse Swell",
          { { "delayOn", 1 }, { "delayMode", mode::reverse }, { "delaySync", 1 }, { "delayNote", note::half },
            { "delayFeedback", 30 }, { "delayMix", 35 }, { "delayLowCut", 150 } } },
        { "Backwards Solo",
          { { "delayOn", 1 }, { "delayMode", mode::reverse }, { "delaySync", 1 }, { "delayNote", note::quarter },
            { "delayFeedback", 20 }, { "delayMix", 25 }, { "delayTone", 6 } } },
        { "Reverse Wash",
          { { "delayOn", 1 }, { "delayMode", mode::reverse }, { "delaySync", 1 }, { "delayNote", note::whole },
            { "delayFeedback", 55 }, { "delayMix", 30 }, { "delayWidth", 80 }, { "delayWowFlutter", 25 },
            { "delayHighCut", 6000 } } },
        { "Octave Shimmer",
          { { "delayOn", 1 }, { "delayMode", mode::octave }, { "delaySync", 1 }, { "delayNote", note::half },
            { "delayFeedback", 55 }, { "delayMix", 25 }, { "delayTone", 6 }, { "delayLowCut", 200 } } },
        { "Octave Bloom",
          { { "delayOn", 1 }, { "delayMode", mode::octave }, { "delaySync", 1 }, { "delayNote", note::dottedQuarter },
            { "delayFeedback", 65 }, { "delayMix", 30 }, { "delayWidth", 80 }, { "delayHighCut", 8000 } } },
        { "Octave Slap",
          { { "delayOn", 1 }, { "delayMode", mode::octave }, { "delaySync", 0 }, { "delayTime", kTime125ms },
            { "delayFeedback", 25 }, { "delayMix", 20 } } },
    };
    // clang-format on
}
} // namespace larchmere::presets
