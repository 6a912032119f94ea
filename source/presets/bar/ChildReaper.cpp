#include "presets/bar/ChildReaper.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <cerrno>
#include <sys/wait.h>
#endif

#include <algorithm>

namespace larchmere::presets
{
ChildReaper* ChildReaper::instance = nullptr;

ChildReaper& ChildReaper::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (instance == nullptr)
        instance = new ChildReaper();
    return *instance;
}

ChildReaper::~ChildReaper()
{
    stopTimer();
    // Whatever has exited by now is collected; a child still running when
    // the library goes is left to the host.
    reapExited();
    if (instance == this)
        instance = nullptr;
}

void ChildReaper::watch (int processId)
{
    if (processId <= 0)
        return;
    children.push_back (processId);
    if (! isTimerRunning())
        startTimer (kPollIntervalMs);
}

void ChildReaper::timerCallback()
{
    reapExited();
    if (children.empty())
        stopTimer();
}

void ChildReaper::reapExited()
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // A child is done with once it is reaped here, or once the system says
    // it is no child of ours any more (a host that ignores SIGCHLD, or reaps
    // every child itself, gets there first).
    const auto isDone = [] (int child)
    {
        const auto result = waitpid (pid_t (child), nullptr, WNOHANG);
        return result == pid_t (child) || (result < 0 && errno != EINTR);
    };
    children.erase (std::remove_if (children.begin(), children.end(), isDone), children.end());
#else
    children.clear();
#endif
}
} // namespace larchmere::presets
