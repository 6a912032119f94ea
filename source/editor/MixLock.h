#pragma once

// The small padlock beside the MIX knob. Locking it keeps the mix where the
// user put it when presets change (say, 100 % wet on a send). The lock
// itself lives with the current preset (CurrentPreset), so it outlives the
// editor and is saved with the plug-in; the padlock only shows and flips it.

#include "presets/bar/Palette.h"
#include "presets/library/CurrentPreset.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace larchmere
{
class MixLock : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr juce::uint32 kLockedColour = 0xFFFFF3CF;
    static constexpr juce::uint32 kUnlockedHoverColour = Palette::accent;
    static constexpr juce::uint32 kUnlockedColour = (Palette::accent & 0x00FFFFFFu) | 0xB2000000u;
    static constexpr float kWidth = 18.0f;
    static constexpr float kHeight = 20.0f;
    static constexpr float kGap = 4.0f; // between the last printed value and the padlock

    MixLock (presets::CurrentPreset& currentPreset, juce::String parameterID);

    // The padlock's bounds beside the knob's last printed value (panel
    // coordinates), rounded outward.
    static juce::Rectangle<int> placeBeside (juce::Rectangle<float> lastLabel);

    bool isLocked() const;
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    presets::CurrentPreset& currentPreset;
    juce::String parameterID;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixLock)
};

} // namespace larchmere
