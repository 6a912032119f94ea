#pragma once

// Opens a folder in the desktop's file browser through an opener program
// ("xdg-open" on Linux), with the folder's path as its one argument and no
// shell in between. A plug-in lives inside a large, multithreaded host, so
// the opener is started the careful way: nothing of ours runs in the child
// before the program does, it gets a session of its own, it inherits no
// descriptor beyond the standard three (the host's audio devices, sockets and
// open projects stay with the host), and it is reaped once it exits, so no
// click leaves a zombie behind in the host.

#include <juce_core/juce_core.h>

namespace larchmere::presets
{
class FolderOpener
{
public:
    // The desktop's opener; tests put in a harmless stand-in.
    explicit FolderOpener (juce::String openerProgram = defaultProgram());

    static juce::String defaultProgram();

    // Starts the opener for the folder and leaves it to ChildReaper. Returns
    // the child's process ID, or -1 when it could not be started (no opener
    // installed, or a system without this way of starting one). Message
    // thread.
    int open (const juce::File& folder) const;

private:
    juce::String program;
};
} // namespace larchmere::presets
