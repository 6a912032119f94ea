#pragma once

// What the editor shows of the delay's ducking: two faint circles round the
// DUCK knob while ducking is turned on, and a bright arc whose length follows
// the depth the engine reports. The depth is smoothed on the editor's timer
// (fast rise, slow fall, like a meter) so the arc reads as movement rather
// than flicker, and only the ring's square is repainted, only when it moved.

#include "editor/FaceplateLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace larchmere
{
class DuckDisplay
{
public:
    static constexpr float kRiseSeconds = 0.01f;
    static constexpr float kFallSeconds = 0.15f;
    static constexpr float kTickSeconds = 0.033333335f; // one tick of the editor's 30 Hz timer
    static constexpr float kRepaintThreshold = 0.002f;
    static constexpr float kDuckOffFrom = 0.9999f; // DUCK at "0": no ducking, no ring
    static constexpr float kRingRadius = 46.5f;    // in units of the knob's scale
    static constexpr float kRingArea = 104.0f;     // side of the repainted square, same units

    // Follows the last knob of the layout on "delayDuck"; without it, or
    // without the parameter, the display stays idle and draws nothing.
    DuckDisplay (const FaceplateLayout& layout, juce::AudioProcessorValueTreeState& parameters);

    bool isActive() const noexcept { return knob.has_value() && duckParam != nullptr; }

    // One timer tick: follows the published depth scaled by the editor's
    // power level; true when the ring's square has to be repainted.
    bool update (float publishedDepth, float powerLevel);

    float getDisplayedDepth() const noexcept { return displayed; }

    // The square round the DUCK knob that the ring covers, in panel pixels.
    juce::Rectangle<int> getRingArea() const;

    // Draws the ring in panel coordinates (the faceplate's paint callback).
    void paint (juce::Graphics& g) const;

private:
    std::optional<KnobSpec> knob;
    juce::RangedAudioParameter* duckParam = nullptr;
    float displayed = 0.0f;
    float lastDuckValue = -1.0f;
};

} // namespace larchmere
