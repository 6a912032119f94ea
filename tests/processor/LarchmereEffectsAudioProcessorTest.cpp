// The processor shell: identity, bus layouts and the engine's parameter
// table with its fixed fallbacks for the family's other editions.

#include "helpers/JuceTestSupport.h"
#include "processor/EngineParameterTable.h"

#include <gtest/gtest.h>

using namespace larchmere;

// One new processor answers every query here, with no audio prepared or played first.
TEST (LarchmereEffectsAudioProcessor, IdentityTailAndMidi)
{
    auto processor = test::makeProcessor();
    EXPECT_EQ (processor->getName(), "Larchmere Tape Delay");
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 12.0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());
    // Compares addresses: the bypass the host is given must be the very parameter object held in
    // the tree, not a second one with an equal value.
    EXPECT_EQ (processor->getBypassParameter(), processor->parameters.getParameter ("masterBypass"));
    EXPECT_EQ (processor->getLatencySamples(), 0);
}

TEST (LarchmereEffectsAudioProcessor, AcceptsOnlyMatchingMonoOrStereoBuses)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool supported;
    };
    // Each side alone can be mono or stereo, but the two must agree, so mono to stereo is refused.
    // The 5.1 row matches on both sides and is still refused, which shows that matching is not
    // enough.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    auto processor = test::makeProcessor();
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
    // The queries above only ask about a layout and apply none, so the processor still has its
    // default stereo buses.
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
}

TEST (EngineParameterTable, PublishedIdsPointIntoTheTreeAndTheRestAtFixedFallbacks)
{
    auto processor = test::makeProcessor();
    const auto& table = engineParameterTable();

    // Counts the table entries that the tree knows, for the comparison after the loop.
    int published = 0;
    for (int i = 0; i < kNumEngineParameters; ++i)
    {
        const auto& entry = table[size_t (i)];
        SCOPED_TRACE (entry.id);
        // Asserts rather than expects, because the fallback branch below dereferences this
        // pointer.
        ASSERT_NE (processor->engineParameter (i), nullptr);
        // The values are the tree's atomics themselves, never a cast of them,
        // since other threads write them while the audio thread reads.
        if (const std::atomic<float>* raw = processor->parameters.getRawParameterValue (entry.id))
        {
            EXPECT_EQ (processor->engineParameter (i), raw);
            ++published;
        }
        else
        {
            EXPECT_EQ (processor->engineParameter (i)->load(), entry.fallback);
        }
    }
    // A tree parameter without a table entry would leave the count short, even though every entry
    // in the loop had passed.
    EXPECT_EQ (published, processor->getParameters().size());
}

TEST (EngineParameterTable, FallbacksNeverChange)
{
    struct Case
    {
        const char* id;
        float value;
    };
    const Case cases[] = { { "reverbWidth", 100.0f },     { "reverbOn", 0.0f },
                           { "tremoloOn", 0.0f },         { "modOn", 0.0f },
                           { "modHighCut", 20000.0f },    { "filterFreq", 130.0f },
                           { "tremoloCrossover", 900.0f } };

    // Presets are changed in two ways before the reads, through the manager and through the host's
    // program call, so one that overwrote a fallback would show.
    auto processor = test::makeProcessor();
    processor->presetManager.applyFactory (4);
    processor->setCurrentProgram (16);
    for (const auto& c : cases)
        EXPECT_EQ (processor->engineParameter (c.id)->load(), c.value) << c.id;
    // An unknown id gives null, not a fallback, so callers must be sure of the id before they
    // dereference.
    EXPECT_EQ (processor->engineParameter ("noSuchParameter"), nullptr);
}

TEST (EngineParameterTable, PublishedPointersFollowTheParameters)
{
    auto processor = test::makeProcessor();
    // Written and read in the parameter's own units: 64 comes back as 64.0, not as a fraction of
    // the range.
    test::setPlainValue (*processor, "delayFeedback", 64);
    EXPECT_EQ (processor->engineParameter ("delayFeedback")->load(), 64.0f);
}
