#pragma once

// Composes the faceplate from the plug-in's own components (panel, knobs,
// levers, IN button, legend, padlock, duck ring), built from the embedded
// layout and pictures and bound to a processor's parameters, and paints them
// off screen: the picture shows what the editor draws, and cannot drift from
// it.

#include "processor/LarchmereEffectsAudioProcessor.h"

#include <juce_graphics/juce_graphics.h>

namespace larchmere::art
{
class LiveFaceplate
{
public:
    // The faceplate below an empty preset-bar strip, with every control at
    // its parameter's current value, the alternates chosen by their
    // switches, and the duck ring showing `duckDepth` (0..1).
    static juce::Image compose (LarchmereEffectsAudioProcessor& processor, float duckDepth);
};

} // namespace larchmere::art
