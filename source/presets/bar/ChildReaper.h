#pragma once

// Collects the exit status of the child processes the plug-in starts, so
// none of them stays behind as a zombie in the host. A timer on the message
// thread asks after each child without waiting; it runs only while a child
// is outstanding. One object serves the whole process and goes when JUCE
// shuts down (for a plug-in, when the library goes): a reaping thread could
// outlive the library's code, a timer cannot.

#include <juce_events/juce_events.h>

#include <vector>

namespace larchmere::presets
{
class ChildReaper : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    static constexpr int kPollIntervalMs = 200;

    // Message thread.
    static ChildReaper& getInstance();

    // Reaps this child once it has exited. Message thread.
    void watch (int processId);

    ~ChildReaper() override;

private:
    ChildReaper() = default;

    void timerCallback() override;
    void reapExited();

    static ChildReaper* instance;
    std::vector<int> children;

    JUCE_DECLARE_NON_COPYABLE (ChildReaper)
};
} // namespace larchmere::presets
