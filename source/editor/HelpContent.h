#pragma once

// Everything the help panel says, in one place: the mouse gestures under
// "SHORTCUTS" and one section per part of the faceplate. The preset bar
// only lays it out; the editor hands it over when it builds the bar.

#include "presets/bar/PresetBar.h"

namespace larchmere
{
class HelpContent
{
public:
    // Gesture, then what it does, in the order the panel shows them.
    static const std::vector<presets::PresetBar::Tip>& tips();
    static const std::vector<presets::PresetBar::HelpSection>& sections();

    // Gives the bar every tip and section.
    static void addTo (presets::PresetBar& bar);
};
} // namespace larchmere
