#pragma once

// --screenshot DIR: opens the plug-in's editor in a window on a processor set
// up like a render (preset, then --set values) and writes what the window
// shows as editor-100.png, editor-125.png and editor-150.png, one per offered
// window size. Needs an X display (a virtual one under Xvfb is enough).

#include "FileRenderer.h"

class EditorScreenshot
{
public:
    // How long the editor runs before each picture, so its timers have
    // settled the lamp, the alternate bindings and the duck ring.
    static constexpr int kSettleMs = 400;

    static juce::String fileNameFor (int percent);

    static FileRenderer::Outcome write (const RenderOptions& options);
};
