#pragma once

// What one run of larchmere-render was asked to do, as read from its command
// line. Plain data: RenderCommandLine fills it, the rest of the tool reads it.

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

enum class RenderAction
{
    render,
    demo,
    screenshot,
    listPresets,
    listParams,
    help,
    version
};

enum class OutputSampleFormat
{
    int16,
    int24,
    float32
};

struct RenderOptions
{
    static constexpr double kDefaultBpm = 120.0;
    static constexpr int kDefaultBlockSize = 512;

    RenderAction action = RenderAction::render;
    juce::String inputPath;
    juce::String outputPath;
    juce::String demoFolder;
    juce::String screenshotFolder;
    juce::String preset;                                            // empty: keep the defaults
    std::vector<std::pair<juce::String, juce::String>> assignments; // (ID, value text), in order given
    double bpm = kDefaultBpm;
    int blockSize = kDefaultBlockSize;
    std::optional<double> tailSeconds; // empty: until the echoes die away
    OutputSampleFormat sampleFormat = OutputSampleFormat::int24;
    bool force = false;
    bool quiet = false;
};
