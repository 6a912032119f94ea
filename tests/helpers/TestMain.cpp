// The main function of every test executable: JUCE's message manager and
// GUI side live for exactly the duration of the test run, so nothing of
// JUCE is torn down by static destructors after main returns.
//
// Before anything else runs, HOME points at a scratch folder of this
// process's own: the framework finds the user's settings, presets, folder
// list and fonts below HOME, so no test can read or change the user's, and
// two test processes never share one. A test that starts its own executable
// again with a HOME it made sets LARCHMERE_TEST_KEEP_HOME for the child. An executable whose tests open windows
// (LARCHMERE_TESTS_NEED_DISPLAY) skips them all, saying why, when there is no
// display to open them on.

#include "helpers/ScratchFolder.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
void useScratchHome (const larchmere::test::ScratchFolder& scratch)
{
    const auto home = scratch.subfolder ("home");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
}

#if LARCHMERE_TESTS_NEED_DISPLAY
constexpr bool kNeedsDisplay = true;
#else
constexpr bool kNeedsDisplay = false;
#endif

bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != '\0';
}
} // namespace

int main (int argc, char** argv)
{
    const larchmere::test::ScratchFolder processScratch { "process" };
    if (std::getenv ("LARCHMERE_TEST_KEEP_HOME") == nullptr)
        useScratchHome (processScratch);

    ::testing::InitGoogleTest (&argc, argv);
    if (kNeedsDisplay && ! hasDisplay() && ! ::testing::GTEST_FLAG (list_tests))
    {
        // The line ctest reads as a skip (gtest_discover_tests).
        std::printf ("[  SKIPPED ] these tests open windows and DISPLAY is not set: run them under xvfb-run -a\n");
        return 0;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
