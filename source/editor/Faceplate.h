#pragma once

// The editor's panel: the faceplate photograph under every control, a paint
// callback through which the editor draws onto the photograph (the ring
// round DUCK), and, over all controls, the light of the room: a warm light
// from above, a vignette and a shade at the bottom, so that knobs and levers
// sit in the same light as the photographed panel.

#include "presets/bar/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace larchmere
{
class Faceplate : public juce::Component
{
public:
    static constexpr juce::uint32 kBackground = Palette::windowBackground;

    explicit Faceplate (juce::Image photograph);

    // Drawn over the photograph and under the controls; may be empty.
    std::function<void (juce::Graphics&)> paintCallback;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    juce::Image photograph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Faceplate)
};

} // namespace larchmere
