#include "HeadlessDisplay.h"

#include <X11/Xlib.h>

#include <iterator>

namespace larchmere
{
namespace
{
// The atoms JUCE 8 looks up "only if they exist" when it opens its display
// and then sets on every window it creates.
const char* const windowManagerAtoms[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS",       "WM_DELETE_WINDOW", "_NET_WM_PING",         "WM_CHANGE_STATE",
    "WM_STATE",     "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",    "_NET_WM_STATE_HIDDEN",
};

// Opened once and never closed: the atoms live as long as this connection.
Display* keeper = nullptr;
} // namespace

void HeadlessDisplay::prepare()
{
    if (keeper != nullptr)
        return;

    keeper = XOpenDisplay (nullptr);
    if (keeper == nullptr)
        return;

    Atom atoms[std::size (windowManagerAtoms)];
    XInternAtoms (keeper, const_cast<char**> (windowManagerAtoms), int (std::size (windowManagerAtoms)), False, atoms);
    XSync (keeper, False);
}

bool HeadlessDisplay::isConnected()
{
    return keeper != nullptr;
}

} // namespace larchmere
