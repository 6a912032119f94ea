// Black-box checks of the built VST3 bundle, loaded through JUCE's VST3
// hosting the way a DAW loads it.

#include "helpers/BuiltPlugin.h"

#include <gtest/gtest.h>

using namespace larchmere;

namespace
{
// Checks the built plug-in as a host sees it: identity, parameters, programs and channel layouts.
// The bundle is loaded once before the first test and the one instance is shared through a static
// pointer, so a change made by one test is still there for the next. A failed load is reported per
// test in SetUp, not while loading.
class BuiltVst3Test : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { plugin = new test::BuiltPlugin (test::loadBuiltVst3()); }
    static void TearDownTestSuite()
    {
        delete plugin;
        // Cleared so that a repeated run in the same process never sees the deleted object.
        plugin = nullptr;
    }

    // A fatal failure here makes GoogleTest skip the test body, so the tests can dereference the
    // instance without checking it.
    void SetUp() override { ASSERT_NE (plugin->instance, nullptr) << plugin->error; }

    static test::BuiltPlugin* plugin;
};

test::BuiltPlugin* BuiltVst3Test::plugin = nullptr;
} // namespace

TEST_F (BuiltVst3Test, IdentityIsTheTapeDelay)
{
    const auto& d = plugin->description;
    EXPECT_EQ (d.name, "Larchmere Tape Delay");
    EXPECT_EQ (d.descriptiveName, "Larchmere Tape Delay");
    EXPECT_EQ (d.manufacturerName, "Larchmere DSP");
    EXPECT_EQ (d.version, LARCHMERE_VERSION);
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (plugin->instance->getName(), "Larchmere Tape Delay");
    EXPECT_DOUBLE_EQ (plugin->instance->getTailLengthSeconds(), 12.0);
    EXPECT_FALSE (plugin->instance->acceptsMidi());
}

TEST_F (BuiltVst3Test, HostSeesTheSeventeenParametersWithTheirNamesAndTexts)
{
    const juce::StringArray names { "Delay",      "Delay Time",          "Delay Note",       "Delay Sync",
                                    "Feedback",   "Delay Wow / Flutter", "Delay Saturation", "Delay Tone",
                                    "Delay Mix",  "Delay Width",         "Delay Low Cut",    "Delay High Cut",
                                    "Delay Mode", "Delay Heads",         "Delay Duck",       "Output",
                                    "Bypass" };
    // VST3 carries a program list through one extra program-change
    // parameter, which the framework's wrapper appends after ours.
    const auto& parameters = plugin->instance->getParameters();
    // 17 names plus the program parameter make 18. The check is fatal because the fixed indices
    // below, up to 16, need the list to be that long.
    ASSERT_EQ (parameters.size(), names.size() + 1);
    EXPECT_EQ (parameters.getLast()->getName (100), "Program");
    // Runs over the names, not the parameters, so the appended "Program" at index 17 is left out.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (parameters[i]->getName (100), names[i]) << "parameter " << i;

    // Value texts travel through the VST3 edit controller.
    EXPECT_EQ (parameters[1]->getCurrentValueAsText(), "300 ms");
    EXPECT_EQ (parameters[10]->getCurrentValueAsText(), "100 Hz");
    EXPECT_EQ (parameters[11]->getCurrentValueAsText(), "8.00 kHz");
    // Feedback keeps its unit in the label, so its value text is a bare number such as "70",
    // unlike the "300 ms" of the delay time.
    EXPECT_EQ (parameters[4]->getLabel(), "%");
    // Compares pointers: the host's bypass must be the very object at index 16, the last of our
    // own parameters.
    EXPECT_EQ (plugin->instance->getBypassParameter(), parameters[16]);
}

TEST_F (BuiltVst3Test, HostSeesTheNineteenFactoryPresetsAsPrograms)
{
    auto& instance = *plugin->instance;
    // Valid indices are 0 to 18; a wrong count stops the test before the names are read.
    ASSERT_EQ (instance.getNumPrograms(), 19);
    EXPECT_EQ (instance.getProgramName (0), "Default");
    EXPECT_EQ (instance.getProgramName (4), "Dub Echo");
    EXPECT_EQ (instance.getProgramName (12), "Ping-Pong Eighths");
    EXPECT_EQ (instance.getProgramName (18), "Octave Slap");
}

TEST_F (BuiltVst3Test, ChoosingAProgramAppliesThePreset)
{
    auto& instance = *plugin->instance;
    instance.setCurrentProgram (4);
    EXPECT_EQ (instance.getCurrentProgram(), 4);
    // Index 4 is Feedback, read back through its text to show that the program changed a value and
    // not just the current index.
    EXPECT_EQ (instance.getParameters()[4]->getCurrentValueAsText(), "70");
    // The instance is shared, so later tests must not inherit "Dub Echo".
    instance.setCurrentProgram (0);
}

TEST_F (BuiltVst3Test, AcceptsMonoAndStereoButNotMonoToStereo)
{
    auto& instance = *plugin->instance;
    using Set = juce::AudioChannelSet;
    juce::AudioProcessor::BusesLayout mono, stereo, monoToStereo;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    stereo.inputBuses.add (Set::stereo());
    stereo.outputBuses.add (Set::stereo());
    monoToStereo.inputBuses.add (Set::mono());
    monoToStereo.outputBuses.add (Set::stereo());
    EXPECT_TRUE (instance.checkBusesLayoutSupported (stereo));
    EXPECT_TRUE (instance.checkBusesLayoutSupported (mono));
    // This layout has one input and one output bus like the two accepted ones, so only its channel
    // sets can cause the refusal.
    EXPECT_FALSE (instance.checkBusesLayoutSupported (monoToStereo));
}
