#pragma once

// larchmere-render's main job: IN through the processor to OUT. Checks the
// input and output before any work, streams the file through an OfflineHost
// block by block (so long files need little memory), writes the result
// atomically and describes the render in one summary line.

#include "OfflineHost.h"
#include "RenderOptions.h"

class FileRenderer
{
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitFailed = 1;
    static constexpr int kExitUsage = 2;
    static constexpr int kExitInterrupted = 130;

    struct Outcome
    {
        int exitCode = kExitOk;
        juce::String message; // the error, or empty
    };

    static Outcome render (const RenderOptions& options, const OfflineHost::StopRequest& stopRequested);

    // Checks that `file` can become a new output: a .wav name in an existing
    // folder, and not an existing file unless `force`. Returns the message to
    // show, or an empty string.
    static juce::String checkOutput (const juce::File& file, bool force);
};
