/*
 * Holds the help panel's wording as two fixed tables and copies nothing from the parameters, so a
 * change in how a control behaves needs its text changed here by hand. addTo walks both tables and
 * hands their entries to the bar, gestures first.
 */
#include "editor/HelpContent.h"

namespace larchmere
{
// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<presets::PresetBar::Tip>& HelpContent::tips()
{
    static const std::vector<presets::PresetBar::Tip> gestures {
        { "Drag up or right", "Turns a knob" },
        { "Shift-drag", "Fine adjustment" },
        { "Double-click a knob", "Back to its default" },
        { "Click a printed value", "Jumps the knob straight to it" },
        { "Rest the pointer on a knob", "Shows its value" },
        { "Click the preset name", "Lists every preset; the arrows step through them" },
        { "Click IN or POWER", "Switches both together" },
        { "Click the padlock by MIX", "Presets leave MIX as it is (keep 100% on a send)" },
        { "Turn MODE to Ping-Pong", "WIDTH goes to 100%" },
    };
    return gestures;
}

const std::vector<presets::PresetBar::HelpSection>& HelpContent::sections()
{
    // Each section is a title and its rows, each row a control's name and its text. Long texts are
    // split into adjacent literals that the compiler joins: a comma between them would start a new
    // element, and a missing space at the break would run two words together.
    static const std::vector<presets::PresetBar::HelpSection> faceplate {
        { "Echo",
          { { "TIME", "The delay time; with SYNC on, a note value locked to the session tempo." },
            { "FEEDBACK",
              "How many repeats. Past about 90% they build into a saturated howl, held in check by the tape." },
            { "MODE",
              "Tape (classic), Ping-Pong (repeats bounce left and right), Reverse (repeats play backwards) or Octave "
              "(a smooth shimmer an octave up)." },
            { "HEADS", "Which playback heads sound: 1, 1+2, 2+3 or 1+2+3, at one, two and three times the delay." },
            { "TONE", "Darker or brighter repeats; each repeat darkens a little more, like real tape." },
            { "SATURATION", "How hard the repeats hit the tape." },
            { "WOW / FLUTTER", "Pitch wobble on the repeats." },
            { "WIDTH", "Spreads the repeats across the stereo field." },
            { "DUCK",
              "Turn it down from 0 and the echoes dip while you play, then bloom in the gaps. The blue ring shows how "
              "much." },
            { "MIX", "Dry against echo." } } },
        { "Filters",
          { { "LOW CUT", "Thins the low end of the effect only, so it doesn't muddy the mix." },
            { "HIGH CUT", "Darkens the top of the effect only." } } },
        { "Output",
          { { "LEVEL", "Final output level." },
            { "IN and POWER", "Switch the effect in or out (they move together)." } } },
    };
    return faceplate;
}

// Meant to be called once per bar, since a second call hands over every entry again.
void HelpContent::addTo (presets::PresetBar& bar)
{
    // The binding needs Tip to have exactly two parts, so adding a member to it breaks this loop.
    for (const auto& [gesture, effect] : tips())
        bar.addTip (gesture, effect);
    for (const auto& section : sections())
        bar.addHelpSection (section.title, section.rows);
}
} // namespace larchmere
