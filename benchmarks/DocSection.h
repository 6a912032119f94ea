#pragma once

// A section of docs/performance.md that a benchmark other than the one
// writing the file owns: it starts at its marker line and runs to the end of
// the file. bench_PerformanceReport keeps it when it writes the file again;
// its owner replaces it.

#include <juce_core/juce_core.h>

namespace larchmere::bench
{
// Where bench_TapeSimulatorComparison's section of docs/performance.md starts.
inline constexpr const char* kComparisonMarker = "<!-- written by bench_TapeSimulatorComparison -->";

// The section from `marker` on, or nothing.
inline juce::String sectionFrom (const juce::File& file, const juce::String& marker)
{
    const auto text = file.loadFileAsString();
    const auto at = text.indexOf (marker);
    return at < 0 ? juce::String() : text.substring (at);
}

// Replaces the section from `marker` on (or appends one) with the marker
// line and `body`.
inline bool replaceSection (const juce::File& file, const juce::String& marker, const juce::String& body)
{
    auto text = file.loadFileAsString();
    const auto at = text.indexOf (marker);
    if (at >= 0)
        text = text.substring (0, at);
    text = text.trimEnd() + "\n\n" + marker + "\n\n" + body.trim() + "\n";
    return file.replaceWithText (text);
}
} // namespace larchmere::bench
