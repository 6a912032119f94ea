#pragma once

// Lets a program that is not a JUCE application open JUCE windows on a bare
// X server (Xvfb without a window manager).
//
// JUCE looks up the window-manager atoms (WM_PROTOCOLS, _NET_WM_STATE, ...)
// without creating them, expecting a window manager to have done so. On a
// bare server the look-up yields no atom, the first window's property change
// fails with BadAtom, and outside a JUCE application Xlib's default error
// handler ends the process. Creating the atoms first avoids that. The
// connection that created them stays open for the life of the program,
// because an X server forgets its atoms when its last client leaves.

namespace larchmere
{
class HeadlessDisplay
{
public:
    // Call before JUCE opens its display. Does nothing without a display.
    static void prepare();

    // True when prepare() reached an X server.
    static bool isConnected();
};

} // namespace larchmere
