// Factory presets, applying them, and the host program interface built on
// them and on the current preset.

#include "helpers/PluginStateHelpers.h"

#include <gtest/gtest.h>

#include <map>

using namespace larchmere;

namespace
{
// Counts the value changes each parameter reports to its listeners.
class ChangeCounter : private juce::AudioProcessorParameter::Listener
{
public:
    // Registers with every parameter the processor has. Counting starts here, so changes made
    // before the counter exists are not in the totals. The processor is held by reference and has
    // to outlive the counter.
    explicit ChangeCounter (LarchmereEffectsAudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    // Parameters keep plain pointers to their listeners, so the counter has to leave each one
    // before it goes; otherwise the next change would call a destroyed object.
    ~ChangeCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    int changesOf (const juce::String& id) const
    {
        // Uses find because operator[] would add an entry and cannot be called in a const method.
        // No entry means the parameter has not reported a change, which counts as 0.
        const auto it = counts.find (id);
        return it == counts.end() ? 0 : it->second;
    }

    int totalChanges() const
    {
        int total = 0;
        for (const auto& [id, count] : counts)
            total += count;
        return total;
    }

private:
    // JUCE passes the parameter's position in getParameters(), which becomes its ID here so that
    // tests can ask by name. The new value is not looked at: two changes that end where they began
    // still count as 2.
    void parameterValueChanged (int index, float) override
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        ++counts[p->getParameterID()];
    }
    void parameterGestureChanged (int, bool) override {}

    LarchmereEffectsAudioProcessor& processor;
    std::map<juce::String, int> counts;
};

class PresetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { manager.setPresetsRoot (presets.root); }

    test::ScratchPresetsRoot presets;
    // Members are built in this order and destroyed in reverse. The manager reference below points
    // into the processor, so it has to be declared after it.
    std::unique_ptr<LarchmereEffectsAudioProcessor> processor = test::makeProcessor();
    presets::PresetManager& manager = processor->presetManager;

    float value (const char* id) { return test::plainValue (*processor, id); }
    void set (const char* id, float plain) { test::setPlainValue (*processor, id, plain); }

    juce::String currentName() { return manager.getCurrentPreset().getName(); }

    int factoryIndexOf (const char* name)
    {
        // Returns -1 when no preset has exactly this name. applyFactory ignores -1, so a misspelt
        // name shows up as values that did not change.
        const auto& list = manager.getFactoryPresets();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                return int (i);
        return -1;
    }
};
} // namespace

TEST_F (PresetManagerTest, NineteenFactoryPresetsInTheirOrderAreTheHostPrograms)
{
    const juce::StringArray names { "Default",           "Slapback",       "Dotted Eighths", "Quarter Echo",
                                    "Dub Echo",          "Lo-Fi Echo",     "Wide Repeats",   "Ambient Repeats",
                                    "Doubler",           "Telephone Echo", "Space Heads",    "Ducked Echo",
                                    "Ping-Pong Eighths", "Reverse Swell",  "Backwards Solo", "Reverse Wash",
                                    "Octave Shimmer",    "Octave Bloom",   "Octave Slap" };
    // Stops the test if the counts differ, since the loop below takes its length from the list.
    // The valid indices are 0 to 18.
    ASSERT_EQ (processor->getNumPrograms(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (processor->getProgramName (i), names[i]);
    EXPECT_EQ (processor->getProgramName (-1), "");
    EXPECT_EQ (processor->getProgramName (19), "");
}

TEST_F (PresetManagerTest, FreshInstanceIsOnDefaultUnmodified)
{
    EXPECT_EQ (currentName(), "Default");
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_FALSE (manager.getCurrentPreset().isModified());
}

TEST_F (PresetManagerTest, ApplyingAPresetSetsItsValuesAndDefaultsTheRest)
{
    // Both are moved off their defaults and neither is in the preset, so the checks below can tell
    // a reset from a value that was never touched.
    set ("delayWidth", 20);
    set ("outputGain", 6);
    manager.applyFactory (factoryIndexOf ("Dub Echo"));

    EXPECT_EQ (value ("delaySync"), 1.0f);
    EXPECT_EQ (value ("delayNote"), 5.0f);
    EXPECT_EQ (value ("delayFeedback"), 70.0f);
    EXPECT_EQ (value ("delayMix"), 35.0f);
    EXPECT_EQ (value ("delaySaturation"), 60.0f);
    EXPECT_NEAR (value ("delayLowCut"), 250.0f, 0.01f);
    EXPECT_NEAR (value ("delayHighCut"), 3000.0f, 0.1f);
    EXPECT_EQ (value ("delayWidth"), 100.0f) << "not listed, so back to its default";
    EXPECT_EQ (value ("outputGain"), 0.0f) << "not listed, so back to its default";
    EXPECT_EQ (currentName(), "Dub Echo");
    // Counted from 0 in the list of programs: Default, Slapback, Dotted Eighths, Quarter Echo,
    // then Dub Echo at 4.
    EXPECT_EQ (processor->getCurrentProgram(), 4);
    EXPECT_FALSE (manager.getCurrentPreset().isModified());
}

TEST_F (PresetManagerTest, EveryFactoryPresetLeavesBypassAloneAndIsUnmodifiedAfterwards)
{
    set ("masterBypass", 1);
    // One processor goes through all the presets in turn, so each is applied on top of the one
    // before it, with bypass on throughout.
    for (int i = 0; i < manager.getNumFactoryPresets(); ++i)
    {
        SCOPED_TRACE (processor->getProgramName (i));
        manager.applyFactory (i);
        EXPECT_EQ (value ("masterBypass"), 1.0f);
        EXPECT_FALSE (manager.getCurrentPreset().isModified());
        EXPECT_EQ (processor->getCurrentProgram(), i);
    }
}

TEST_F (PresetManagerTest, DefaultWithMixLockedKeepsTheMix)
{
    set ("delayMix", 77);
    set ("delayFeedback", 90);
    // The lock is set once, through the current preset, and has to hold for both applies below.
    manager.getCurrentPreset().setLocked ("delayMix", true);
    manager.applyFactory (0);

    EXPECT_EQ (value ("delayMix"), 77.0f);
    // Feedback has no lock, so it falls from 90 to its default of 25 in the same apply that leaves
    // the mix at 77.
    EXPECT_EQ (value ("delayFeedback"), 25.0f);

    manager.applyFactory (factoryIndexOf ("Dub Echo"));
    EXPECT_EQ (value ("delayMix"), 77.0f) << "a locked parameter is not set by a preset that lists it";
}

TEST_F (PresetManagerTest, ReapplyingAPresetChangesOnlyWhatItListsAwayFromDefault)
{
    const auto slapback = factoryIndexOf ("Slapback");
    // Brings the parameters to the preset's values, so the second apply ends where it starts.
    // Comparing values would show nothing; only the counter sees the steps in between.
    manager.applyFactory (slapback);

    ChangeCounter counter (*processor);
    manager.applyFactory (slapback);

    // Listed and not at its default: to the default, then back.
    for (auto id : { "delaySync", "delayTime", "delayFeedback", "delaySaturation", "delayTone" })
        EXPECT_EQ (counter.changesOf (id), 2) << id;
    // Listed but equal to the default (delayOn, delayMix), or not listed: untouched.
    EXPECT_EQ (counter.changesOf ("delayOn"), 0);
    EXPECT_EQ (counter.changesOf ("delayMix"), 0);
    // Five parameters with two changes each make 10. A change to a parameter not named here would
    // raise the total.
    EXPECT_EQ (counter.totalChanges(), 10);
}

TEST_F (PresetManagerTest, OutOfRangeIndicesAreIgnored)
{
    // Well away from the default of 25, so a preset applied by mistake would be noticed.
    set ("delayFeedback", 60);
    manager.applyFactory (-1);
    manager.applyFactory (19);
    EXPECT_EQ (value ("delayFeedback"), 60.0f);
    EXPECT_EQ (currentName(), "Default");
}

TEST_F (PresetManagerTest, HostProgramRequests)
{
    processor->setCurrentProgram (factoryIndexOf ("Dub Echo"));
    EXPECT_EQ (currentName(), "Dub Echo");

    // Modified: the host sees program 0, and asking for 0 is then ignored.
    set ("delayFeedback", 10);
    // If the 0 were carried out, a host that sends back the number it has just read would replace
    // the user's edits with Default.
    ASSERT_EQ (processor->getCurrentProgram(), 0);
    processor->setCurrentProgram (0);
    EXPECT_EQ (currentName(), "Dub Echo");
    EXPECT_EQ (value ("delayFeedback"), 10.0f);

    processor->setCurrentProgram (-1);
    processor->setCurrentProgram (42);
    EXPECT_EQ (currentName(), "Dub Echo");

    // Any other valid number is carried out even while the preset is modified.
    processor->setCurrentProgram (factoryIndexOf ("Octave Slap"));
    EXPECT_EQ (currentName(), "Octave Slap");
    EXPECT_EQ (value ("delayMode"), 3.0f);
}

TEST_F (PresetManagerTest, RestoreCurrentFindsFactoryPresetsCaseSensitively)
{
    set ("delayFeedback", 12);
    // The second argument is the modified flag to restore. It is taken as given, although feedback
    // is at 12 here and was not set by the preset.
    manager.restoreCurrent ("Lo-Fi Echo", false);
    EXPECT_EQ (currentName(), "Lo-Fi Echo");
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (value ("delayFeedback"), 12.0f) << "restoring the name changes no parameter";
    EXPECT_FALSE (manager.getCurrentPreset().isModified());

    manager.restoreCurrent ("Lo-Fi Echo", true);
    EXPECT_TRUE (manager.getCurrentPreset().isModified());
    EXPECT_EQ (processor->getCurrentProgram(), 0);

    // No factory preset has this spelling, so the name is kept as given and the snapshot has no
    // factory index.
    manager.restoreCurrent ("lo-fi echo", false);
    const auto current = manager.getCurrentPreset().getSnapshot();
    EXPECT_EQ (current.name, "lo-fi echo");
    EXPECT_EQ (current.factoryIndex, -1);
}
