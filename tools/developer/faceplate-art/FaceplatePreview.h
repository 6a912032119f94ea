#pragma once

// Composes the faceplate as the editor shows it with every parameter at its
// default: panel, caps turned to their values, the lit value by each
// pointer, levers, IN lamp, legend and the panel's light, below an empty
// preset-bar strip. A picture to judge the artwork by, not used by the
// plug-in.

#include "editor/WindowSizing.h"

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace larchmere::art
{
class FaceplatePreview
{
public:
    // The strip left empty above the faceplate, where the editor has its bar.
    static constexpr int kPresetBarHeight = int (WindowSizing::kPresetBarHeight);

    // Reads the pictures and layout from a resources folder; values are
    // normalised parameter values by parameter ID.
    static juce::Image compose (const juce::File& resources,
                                const std::map<juce::String, float>& normalisedValues,
                                juce::Typeface::Ptr typeface);
};

} // namespace larchmere::art
