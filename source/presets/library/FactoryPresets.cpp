/*
 * Builds the table of factory presets, each a name with the parameter values that differ from a
 * plain reset. The position in the table is the preset's identity elsewhere: HostPrograms uses it
 * as the program number and CurrentPreset compares entries by it. Reordering or removing a row
 * therefore changes which preset a number selects, while adding one at the end leaves the existing
 * numbers alone. "Default" comes first with an empty list, so program 0 is the one that sets
 * nothing of its own.
 */
#include "presets/library/FactoryPresets.h"

#include "state/ParameterIds.h"

namespace larchmere::presets
{
namespace ids = larchmere::ParameterIds;
namespace
{
// Choice indices and knob positions used by the table below.
namespace note
{
// Values for delayNote, which must follow the order of that parameter's choices: inserting a
// choice ahead of one of these would make the presets pick another note. They are floats because
// the table stores each value as a float. The rows that use them also set delaySync to 1.
constexpr float eighth = 2, dottedEighth = 4, quarter = 5, dottedQuarter = 6, half = 7, whole = 8;
}
namespace mode
{
// Values for delayMode, tied to the order of its choices in the same way. A row that leaves
// delayMode out gets the parameter's default mode.
constexpr float pingPong = 1, reverse = 2, octave = 3;
}
// Only "Space Heads" sets delayHeads; the other rows leave it at its default.
constexpr float kAllThreeHeads = 3;
// Positions of delayTime, not milliseconds: "Slapback" stores 3 to get 125 ms, and writing 125
// there would be wrong. The rows that use them also set delaySync to 0.
constexpr float kTime50ms = 1, kTime125ms = 3;
} // namespace

// Values are in each parameter's plain units, not normalised from 0 to 1, as a feedback of 40 or a
// duck of -28 shows, so they must be converted before they reach a host-facing setter. Each row
// but "Default" names delayOn itself rather than relying on that switch's default. Each call
// builds a new list that belongs to the caller.
std::vector<FactoryPreset> createFactoryPresets()
{
    // clang-format off
    return {
        { "Default", {} },
        { "Slapback",
          { { ids::delayOn, 1 }, { ids::delaySync, 0 }, { ids::delayTime, kTime125ms }, { ids::delayFeedback, 10 },
            { ids::delayMix, 30 }, { ids::delaySaturation, 45 }, { ids::delayTone, 6 } } },
        { "Dotted Eighths",
          { { ids::delayOn, 1 }, { ids::delaySync, 1 }, { ids::delayNote, note::dottedEighth }, { ids::delayFeedback, 40 },
            { ids::delayMix, 28 }, { ids::delayWowFlutter, 15 }, { ids::delayLowCut, 150 } } },
        { "Quarter Echo",
          { { ids::delayOn, 1 }, { ids::delaySync, 1 }, { ids::delayNote, note::quarter }, { ids::delayFeedback, 35 },
            { ids::delayMix, 25 } } },
        { "Dub Echo",
          { { ids::delayOn, 1 }, { ids::delaySync, 1 }, { ids::delayNote, note::quarter }, { ids::delayFeedback, 70 },
            { ids::delayMix, 35 }, { ids::delaySaturation, 60 }, { ids::delayLowCut, 250 }, { ids::delayHighCut, 3000 } } },
        { "Lo-Fi Echo",
          { { ids::delayOn, 1 }, { ids::delaySync, 1 }, { ids::delayNote, note::eighth }, { ids::delayFeedback, 45 },
            { ids::delayMix, 30 }, { ids::delayWowFlutter, 75 }, { ids::delaySaturation, 65 }, { ids::delayTone, 2 } } },
        { "Wide Repeats",
          { { ids::delayOn, 1 }, { ids::delaySync, 1 }, { ids::delayNote, note::eighth }, { ids::delayFeedback, 40 },
            { ids::delayMix, 28 }, { ids::delayWidth, 100 } } },
        { "Ambient Repeats",
          { { ids::delayOn, 1 }, { ids::delaySync, 1 }, { ids::delayNote, note::half }, { ids::delayFeedback, 65 },
            { ids::delayMix, 25 }, { ids::delayWidth, 70 }, { ids::delayLowCut, 200 }, { ids::delayHighCut, 5000 } } },
        { "Doubler",
          { { ids::delayOn, 1 }, { ids::delaySync, 0 }, { ids::delayTime, kTime50ms }, { ids::delayFeedback, 0 },
            { ids::delayMix, 35 }, { ids::delayWowFlutter, 45 }, { ids::delayWidth, 100 } } },
        { "Telephone Echo",
          { { ids::delayOn, 1 }, { ids::delaySync, 1 }, { ids::delayNote, note::quarter }, { ids::delayFeedback, 45 },
            { ids::delayMix, 30 }, { ids::delayLowCut, 500 }, { ids::delayHighCut, 3000 } } },
        { "Space Heads",
          { { ids::delayOn, 1 }, { ids::delaySync, 1 }, { ids::delayNote, note::eighth }, { ids::delayHeads, kAllThreeHeads },
            { ids::delayFeedback, 35 }, { ids::delayMix, 15 }, { ids::delayWowFlutter, 40 }, { ids::delayTone, 4 } } },
        { "Ducked Echo",
          { { ids::delayOn, 1 }, { ids::delaySync, 1 }, { ids::delayNote, note::quarter }, { ids::delayFeedback, 45 },
            { ids::delayMix, 35 }, { ids::delayDuck, -28 } } },
        { "Ping-Pong Eighths",
          { { ids::delayOn, 1 }, { ids::delayMode, mode::pingPong }, { ids::delaySync, 1 }, { ids::delayNote, note::eighth },
            { ids::delayFeedback, 45 }, { ids::delayMix, 30 }, { ids::delayWidth, 100 }, { ids::delayLowCut, 150 } } },
        { "Reverse Swell",
          { { ids::delayOn, 1 }, { ids::delayMode, mode::reverse }, { ids::delaySync, 1 }, { ids::delayNote, note::half },
            { ids::delayFeedback, 30 }, { ids::delayMix, 35 }, { ids::delayLowCut, 150 } } },
        { "Backwards Solo",
          { { ids::delayOn, 1 }, { ids::delayMode, mode::reverse }, { ids::delaySync, 1 }, { ids::delayNote, note::quarter },
            { ids::delayFeedback, 20 }, { ids::delayMix, 25 }, { ids::delayTone, 6 } } },
        { "Reverse Wash",
          { { ids::delayOn, 1 }, { ids::delayMode, mode::reverse }, { ids::delaySync, 1 }, { ids::delayNote, note::whole },
            { ids::delayFeedback, 55 }, { ids::delayMix, 30 }, { ids::delayWidth, 80 }, { ids::delayWowFlutter, 25 },
            { ids::delayHighCut, 6000 } } },
        { "Octave Shimmer",
          { { ids::delayOn, 1 }, { ids::delayMode, mode::octave }, { ids::delaySync, 1 }, { ids::delayNote, note::half },
            { ids::delayFeedback, 55 }, { ids::delayMix, 25 }, { ids::delayTone, 6 }, { ids::delayLowCut, 200 } } },
        { "Octave Bloom",
          { { ids::delayOn, 1 }, { ids::delayMode, mode::octave }, { ids::delaySync, 1 }, { ids::delayNote, note::dottedQuarter },
            { ids::delayFeedback, 65 }, { ids::delayMix, 30 }, { ids::delayWidth, 80 }, { ids::delayHighCut, 8000 } } },
        { "Octave Slap",
          { { ids::delayOn, 1 }, { ids::delayMode, mode::octave }, { ids::delaySync, 0 }, { ids::delayTime, kTime125ms },
            { ids::delayFeedback, 25 }, { ids::delayMix, 20 } } },
    };
    // clang-format on
}
} // namespace larchmere::presets
