// The main function of every test executable: JUCE's message manager and
// GUI side live for exactly the duration of the test run, so nothing of
// JUCE is torn down by static destructors after main returns.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
