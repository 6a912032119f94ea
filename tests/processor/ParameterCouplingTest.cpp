// The IN button and the host's bypass are kept complementary on the message
// thread, each correction one complete host gesture; user preset changes
// reach the host as a program change.

#include "helpers/PluginStateHelpers.h"

#include "state/ParameterIds.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace
{
using namespace larchmere;
using namespace larchmere::test;
namespace id = larchmere::ParameterIds;

// Records what the host would see: gestures and value changes per parameter
// index, and the change details of every host display update.
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        displayUpdates.push_back (details);
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

    void clear()
    {
        changes.clear();
        begins.clear();
        ends.clear();
        displayUpdates.clear();
    }

    std::map<int, int> changes, begins, ends;
    std::vector<ChangeDetails> displayUpdates;
};

class ParameterCouplingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.presetManager.setPresetsRoot (presets.root);
        processor.addListener (&host);
    }
    void TearDown() override { processor.removeListener (&host); }

    // Lets the message loop deliver the pending coupling update.
    void runMessageLoop() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

    // Runs the message loop until the pair reads as expected (the correction
    // can come late on a busy machine), then one turn more, so that a second
    // correction would still be seen.
    void runMessageLoopUntil (LarchmereEffectsAudioProcessor& of, bool expectedEchoOn, bool expectedBypassed)
    {
        larchmere::test::runMessageLoopUntil (
            [&]
            {
                return (parameter (of, id::delayOn).getValue() >= 0.5f) == expectedEchoOn &&
                       (parameter (of, id::masterBypass).getValue() >= 0.5f) == expectedBypassed;
            });
        runMessageLoop();
    }
    void runMessageLoopUntil (bool expectedEchoOn, bool expectedBypassed)
    {
        runMessageLoopUntil (processor, expectedEchoOn, expectedBypassed);
    }

    // Writes a value the way the host's automation does: no gesture.
    void hostWrites (const char* parameterId, float normalised)
    {
        parameter (processor, parameterId).setValueNotifyingHost (normalised);
    }

    bool echoOn() { return parameter (processor, id::delayOn).getValue() >= 0.5f; }
    bool bypassed() { return parameter (processor, id::masterBypass).getValue() >= 0.5f; }
    int indexOf (const char* parameterId) { return parameter (processor, parameterId).getParameterIndex(); }

    ScratchPresetsRoot presets;
    LarchmereEffectsAudioProcessor processor;
    HostRecorder host;
};

TEST_F (ParameterCouplingTest, DefaultInstanceIsConsistentAndStaysUntouched)
{
    runMessageLoop();
    EXPECT_TRUE (echoOn());
    EXPECT_FALSE (bypassed());
    EXPECT_TRUE (host.changes.empty());
}

TEST_F (ParameterCouplingTest, EachSwitchDrivesTheOtherAsOneGesture)
{
    struct Case
    {
        const char* changed;
        float value;
        const char* follower;
        bool expectedEchoOn;
        bool expectedBypassed;
    };
    // In sequence: each case starts from the state the previous one left.
    const Case cases[] = {
        { id::masterBypass, 1.0f, id::delayOn, false, true },
        { id::masterBypass, 0.0f, id::delayOn, true, false },
        { id::delayOn, 0.0f, id::masterBypass, false, true },
        { id::delayOn, 1.0f, id::masterBypass, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.changed) + " -> " + juce::String (c.value));
        host.clear();
        hostWrites (c.changed, c.value);
        runMessageLoopUntil (c.expectedEchoOn, c.expectedBypassed);

        EXPECT_EQ (echoOn(), c.expectedEchoOn);
        EXPECT_EQ (bypassed(), c.expectedBypassed);
        const auto follower = indexOf (c.follower);
        EXPECT_EQ (host.begins[follower], 1);
        EXPECT_EQ (host.changes[follower], 1);
        EXPECT_EQ (host.ends[follower], 1);
        EXPECT_EQ (host.begins[indexOf (c.changed)], 0);
    }
}

TEST_F (ParameterCouplingTest, SeveralChangesInOneTurnGiveOneCorrectionFromTheFinalValues)
{
    hostWrites (id::delayOn, 0.0f);
    hostWrites (id::delayOn, 1.0f);
    hostWrites (id::masterBypass, 1.0f);
    hostWrites (id::masterBypass, 0.0f);
    hostWrites (id::masterBypass, 1.0f);
    host.clear();
    runMessageLoopUntil (false, true);

    // The bypass changed last, so the echo follows it.
    EXPECT_FALSE (echoOn());
    EXPECT_TRUE (bypassed());
    EXPECT_EQ (host.begins[indexOf (id::delayOn)], 1);
    EXPECT_EQ (host.changes[indexOf (id::delayOn)], 1);
    EXPECT_EQ (host.begins[indexOf (id::masterBypass)], 0);
}

TEST_F (ParameterCouplingTest, ChangesThatEndConsistentNeedNoCorrection)
{
    hostWrites (id::masterBypass, 1.0f);
    hostWrites (id::delayOn, 0.0f);
    host.clear();
    runMessageLoop();

    EXPECT_FALSE (echoOn());
    EXPECT_TRUE (bypassed());
    EXPECT_TRUE (host.changes.empty());
}

TEST_F (ParameterCouplingTest, RestoredStateIsCorrectedOnlyWhenInconsistent)
{
    struct Case
    {
        const char* delayOn;
        const char* masterBypass;
        bool expectedEchoOn;
        bool expectedBypassed;
        int expectedCorrections;
    };
    const Case cases[] = {
        // Only "delayOn" changes from the running instance, so the bypass follows it.
        { "0", "0", false, true, 1 },
        { "1", "0", true, false, 0 },
        { "0", "1", false, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.delayOn) + "/" + c.masterBypass);
        LarchmereEffectsAudioProcessor fresh;
        fresh.presetManager.setPresetsRoot (presets.root);
        HostRecorder freshHost;
        restoreFromText (fresh,
                         "<Parameters stateVersion=\"13\"><PARAM id=\"delayOn\" value=\"" + juce::String (c.delayOn) +
                             "\"/><PARAM id=\"masterBypass\" value=\"" + c.masterBypass + "\"/></Parameters>");
        fresh.addListener (&freshHost);
        runMessageLoopUntil (fresh, c.expectedEchoOn, c.expectedBypassed);
        fresh.removeListener (&freshHost);

        EXPECT_EQ (parameter (fresh, id::delayOn).getValue() >= 0.5f, c.expectedEchoOn);
        EXPECT_EQ (parameter (fresh, id::masterBypass).getValue() >= 0.5f, c.expectedBypassed);
        int gestures = 0;
        for (const auto& [index, count] : freshHost.begins)
            gestures += count;
        EXPECT_EQ (gestures, c.expectedCorrections);
    }
}

// A host automates the switches from its audio thread; the correction still
// happens on the message thread as one gesture.
TEST_F (ParameterCouplingTest, ChangesFromAnotherThreadAreCorrectedOnTheMessageThread)
{
    std::thread audioThread ([this] { hostWrites (id::masterBypass, 1.0f); });
    audioThread.join();
    host.clear();
    // The timer's thread may be slow to wake on a busy machine.
    runMessageLoopUntil (false, true);

    EXPECT_FALSE (echoOn());
    EXPECT_TRUE (bypassed());
    EXPECT_EQ (host.begins[indexOf (id::delayOn)], 1);
    EXPECT_EQ (host.ends[indexOf (id::delayOn)], 1);
}

// Loading a preset resends every value, so the never-touched bypass reports
// for the first time; that repeat of its old value must not count as the
// latest change and switch the echo back on.
TEST_F (ParameterCouplingTest, UserPresetWithTheEchoOffLoadsBypassedAndUnmodified)
{
    const auto file = presets.root.getChildFile ("Echo Off.larchmere-preset");
    ASSERT_TRUE (file.replaceWithText ("<LarchmerePreset product=\"Larchmere Tape Delay\" name=\"Echo Off\">"
                                       "<Parameters stateVersion=\"13\"><PARAM id=\"delayOn\" value=\"0\"/>"
                                       "</Parameters></LarchmerePreset>"));
    ASSERT_TRUE (processor.presetManager.loadPresetFile (file));
    runMessageLoopUntil (false, true);

    EXPECT_FALSE (echoOn());
    EXPECT_TRUE (bypassed());
    EXPECT_FALSE (processor.presetManager.getCurrentPreset().isModified());
}

TEST_F (ParameterCouplingTest, UserPresetChangesReportOnlyAProgramChange)
{
    processor.presetManager.stepPreset (+1);
    ASSERT_EQ (host.displayUpdates.size(), 1u);
    const auto& details = host.displayUpdates.front();
    EXPECT_TRUE (details.programChanged);
    EXPECT_FALSE (details.parameterInfoChanged);
    EXPECT_FALSE (details.latencyChanged);
    EXPECT_FALSE (details.nonParameterStateChanged);

    // Program changes made by the host and state restores report nothing.
    host.clear();
    processor.setCurrentProgram (4);
    restoreFromText (processor, "<Parameters stateVersion=\"13\" preset=\"Slapback\"/>");
    EXPECT_TRUE (host.displayUpdates.empty());
}
} // namespace
