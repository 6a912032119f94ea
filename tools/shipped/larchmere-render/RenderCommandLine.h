#pragma once

// Reads larchmere-render's arguments into RenderOptions. Every problem comes
// back as one sentence to print, so main() only has to show it and exit.

#include "RenderOptions.h"
#include "engine/shared/DelayTimeMapping.h"

class RenderCommandLine
{
public:
    // --bpm takes the tempi the engine follows.
    static constexpr double kMinBpm = larchmere::DelayTimeMapping::kMinBpm;
    static constexpr double kMaxBpm = larchmere::DelayTimeMapping::kMaxBpm;
    static constexpr int kMinBlockSize = 1;
    static constexpr int kMaxBlockSize = 65536;
    static constexpr double kMaxTailSeconds = 3600.0;

    // Fills `options` from the arguments (program name excluded). Returns an
    // empty string on success, otherwise the message to show.
    static juce::String parse (const juce::StringArray& arguments, RenderOptions& options);

    static juce::String usage();
};
