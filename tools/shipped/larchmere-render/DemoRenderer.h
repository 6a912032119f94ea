#pragma once

// --demo DIR: the built-in phrase through a handful of contrasting factory
// presets. For each preset a WAV and a PNG of dry against wet, the dry
// phrase itself, and index.md listing what was written. The folder belongs
// to the demo, so a second run replaces its files.

#include "FileRenderer.h"

class DemoRenderer
{
public:
    static const juce::StringArray& presetNames();

    static FileRenderer::Outcome render (const RenderOptions& options, const OfflineHost::StopRequest& stopRequested);
};
