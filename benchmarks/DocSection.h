#pragma once

// The sections of docs/performance.md that benchmarks other than
// bench_PerformanceReport own: each starts at its marker line and runs to the
// next marker or the end of the file, after the report's own tables.
// bench_PerformanceReport keeps them when it writes the file again; each
// owner replaces its own.

#include <juce_core/juce_core.h>

#include <vector>

namespace larchmere::bench
{
inline constexpr const char* kSectionMarkerStart = "<!-- written by bench_";
inline constexpr const char* kComparisonMarker = "<!-- written by bench_TapeSimulatorComparison -->";
inline constexpr const char* kOneRunMarker = "<!-- written by bench_OneRunCallbacks -->";

// Every owned section, from the first marker on, or nothing.
inline juce::String ownedSections (const juce::File& file)
{
    const auto text = file.loadFileAsString();
    const auto at = text.indexOf (kSectionMarkerStart);
    return at < 0 ? juce::String() : text.substring (at);
}

// Replaces the section that starts at `marker` (or appends one) with the
// marker line and `body`.
inline bool replaceSection (const juce::File& file, const juce::String& marker, const juce::String& body)
{
    const auto text = file.loadFileAsString();
    const auto section = marker + "\n\n" + body.trim() + "\n";
    const auto at = text.indexOf (marker);
    if (at < 0)
        return file.replaceWithText (text.trimEnd() + "\n\n" + section);
    const auto next = text.indexOf (at + marker.length(), kSectionMarkerStart);
    const auto after = next < 0 ? juce::String() : "\n" + text.substring (next);
    return file.replaceWithText (text.substring (0, at) + section + after);
}
// A benchmark's command line: whether it is to write its section
// (--write-docs, anywhere), and its other arguments in order.
struct Arguments
{
    bool writeDocs = false;
    std::vector<juce::String> rest;
};

inline Arguments parseArguments (int argc, char** argv)
{
    Arguments arguments;
    for (int a = 1; a < argc; ++a)
    {
        if (juce::String (argv[a]) == "--write-docs")
            arguments.writeDocs = true;
        else
            arguments.rest.push_back (argv[a]);
    }
    return arguments;
}
} // namespace larchmere::bench
