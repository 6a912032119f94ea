// A host's view of the saved state: the built VST3 loaded through the
// framework's VST3 hosting, its state saved as a DAW saves a project and
// opened in a second instance.

#include "helpers/BuiltPlugin.h"
#include "helpers/PluginStateHelpers.h"

#include "state/ParameterIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using namespace larchmere;
using namespace larchmere::test;
namespace id = larchmere::ParameterIds;

// Normalised values cross the VST3 interface as doubles and come back as
// floats: 1e-5 is well above that rounding and far below one step.
constexpr float kNormalisedTolerance = 1.0e-5f;

class PluginStateVst3Test : public ::testing::Test
{
protected:
    static std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
    {
        auto plugin = loadBuiltVst3();
        EXPECT_TRUE (plugin.error.isEmpty()) << plugin.error;
        return std::move (plugin.instance);
    }

    // The host's state wrapper around a component state of ours.
    static juce::MemoryBlock hostStateAround (const juce::MemoryBlock& componentState)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        return block;
    }

    // The component's state inside the host's wrapper: ours, and the VST3
    // wrapper's own data behind it.
    static juce::MemoryBlock componentStateInside (const juce::MemoryBlock& hostState)
    {
        const auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), int (hostState.getSize()));
        juce::MemoryBlock component;
        if (wrapper == nullptr || wrapper->getChildByName ("IComponent") == nullptr ||
            ! component.fromBase64Encoding (wrapper->getChildByName ("IComponent")->getAllSubText()))
            return {};
        return component;
    }

    static std::unique_ptr<juce::XmlElement> ourStateInside (const juce::MemoryBlock& hostState)
    {
        const auto component = componentStateInside (hostState);
        return parseStateBlob (component.getData(), int (component.getSize()));
    }

    static juce::AudioProcessorParameter* hostedParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    // A value set as a host's automation sets it: delivered with the next
    // audio block, then the message thread catches up.
    static void hostAutomates (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& hosted, float value)
    {
        hosted.setValue (value);
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    static constexpr int kBlockSize = 512;
    ScratchPresetsRoot presets;
};

TEST_F (PluginStateVst3Test, ProjectWithModifiedPresetLockAndBypassReopensExactly)
{
    // What the musician left: "Dub Echo" with more feedback, MIX locked, the
    // plug-in bypassed (which also switched the echo off).
    LarchmereEffectsAudioProcessor original;
    original.presetManager.setPresetsRoot (presets.root);
    original.presetManager.applyFactory (4);
    setPlainValue (original, id::delayFeedback, 81.0f);
    original.presetManager.getCurrentPreset().setLocked (id::delayMix, true);
    setPlainValue (original, id::masterBypass, 1.0f);
    // The bypass switches the echo off through the message thread.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return plainValue (original, id::delayOn) < 0.5f; }));
    juce::MemoryBlock ourState;
    original.getStateInformation (ourState);

    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    const auto hostState = hostStateAround (ourState);
    first->setStateInformation (hostState.getData(), int (hostState.getSize()));

    juce::MemoryBlock project;
    first->getStateInformation (project);
    first.reset();

    auto reopened = loadPlugin();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (project.getData(), int (project.getSize()));
    // The host learns the restored values from the wrapper through the
    // message thread, which a loaded machine reaches late.
    const auto hostAgrees = [&]
    {
        for (auto* p : original.presetManager.getRangedParameters())
        {
            auto* hosted = hostedParameter (*reopened, p->getName (100));
            if (hosted == nullptr || std::abs (hosted->getValue() - p->getValue()) > kNormalisedTolerance)
                return false;
        }
        return true;
    };
    EXPECT_TRUE (runMessageLoopUntil (hostAgrees)) << "the host's view never caught up with the restored state";

    juce::MemoryBlock saved;
    reopened->getStateInformation (saved);
    const auto xml = ourStateInside (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("preset"), "Dub Echo");
    EXPECT_EQ (xml->getStringAttribute ("presetModified"), "1");
    EXPECT_EQ (xml->getStringAttribute ("locked"), "delayMix");
    EXPECT_EQ (xml->getStringAttribute ("stateVersion"), "13");

    for (auto* p : original.presetManager.getRangedParameters())
    {
        SCOPED_TRACE (p->getParameterID().toStdString());
        const auto* child = xml->getChildByAttribute ("id", p->getParameterID());
        ASSERT_NE (child, nullptr);
        EXPECT_NEAR (p->convertTo0to1 (float (child->getDoubleAttribute ("value"))),
                     p->getValue(),
                     kNormalisedTolerance);

        // The host's own view of the parameter agrees.
        auto* hosted = hostedParameter (*reopened, p->getName (100));
        ASSERT_NE (hosted, nullptr);
        EXPECT_NEAR (hosted->getValue(), p->getValue(), kNormalisedTolerance);
    }
}
} // namespace

// A host may leave a switch or a choice between its steps (automation
// curves do). After a restore it must see the restored step exactly, not
// the in-between value it had set, since hosts store and compare normalised
// values. Each case: the host sets `saved`, saves the project, moves the
// parameter to `moved` within the same step, and restores.
TEST_F (PluginStateVst3Test, RestoredSwitchesAndChoicesReportTheirExactSteps)
{
    struct Case
    {
        const char* name;
        float saved, moved, expected;
    };
    const Case cases[] = {
        { "Delay", 0.35f, 0.45f, 0.0f },
        { "Delay Sync", 0.65f, 0.57f, 1.0f },
        { "Delay Sync", 0.35f, 0.45f, 0.0f },
        { "Bypass", 0.65f, 0.57f, 1.0f },
        { "Delay Note", 0.30f, 0.27f, 2.0f / 8.0f },
        { "Delay Mode", 0.70f, 0.62f, 2.0f / 3.0f },
        { "Delay Heads", 0.40f, 0.30f, 1.0f / 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.saved) + " then " + juce::String (c.moved));
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        auto* hosted = hostedParameter (*plugin, c.name);
        ASSERT_NE (hosted, nullptr);
        plugin->prepareToPlay (48000.0, kBlockSize);

        hostAutomates (*plugin, *hosted, c.saved);
        juce::MemoryBlock project;
        plugin->getStateInformation (project);
        hostAutomates (*plugin, *hosted, c.moved);

        plugin->setStateInformation (project.getData(), int (project.getSize()));
        // The host hears of the restored step through the message thread.
        runMessageLoopUntil ([&] { return juce::exactlyEqual (hosted->getValue(), c.expected); });
        EXPECT_EQ (hosted->getValue(), c.expected);
        plugin->releaseResources();
    }
}

// The VST3 wrapper keeps data of its own at the end of the component state:
// [our state][8 zero bytes][its data][its data's size, 64 bits]["JUCEPrivateData"].
// That size comes from the project file. One that does not fit the state must
// neither lose our state in front of it nor have the plug-in read past the
// bytes the host gave (the AddressSanitizer build stops on such a read).
TEST_F (PluginStateVst3Test, StateWhoseTailSizeLiesRestoresFromItsOwnBytesOnly)
{
    constexpr float kSavedMix = 0.7f;
    const juce::String identifier ("JUCEPrivateData");
    const auto tailBytes = size_t (identifier.length()) + sizeof (juce::uint64);

    juce::MemoryBlock component;
    {
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        auto* mix = hostedParameter (*plugin, "Delay Mix");
        ASSERT_NE (mix, nullptr);
        hostAutomates (*plugin, *mix, kSavedMix);
        juce::MemoryBlock project;
        plugin->getStateInformation (project);
        component = componentStateInside (project);
    }
    ASSERT_GT (component.getSize(), tailBytes);
    ASSERT_EQ (juce::String (static_cast<const char*> (component.getData()) + component.getSize() -
                                 size_t (identifier.length()),
                             size_t (identifier.length())),
               identifier);

    struct Case
    {
        const char* name;
        juce::uint64 size;
        bool nothingStopsARead; // no zero byte anywhere, and our header's length at its largest
        bool mixRestored;
    };
    const Case cases[] = {
        // The wrapped subtraction used to leave a negative int: nothing restored.
        { "one byte more than the whole state", juce::uint64 (component.getSize()) + 1, false, true },
        // It used to wrap to 3.8 KB past the end of the state.
        { "a size that wraps to past the end", ~juce::uint64 (0x0f0e), true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto lying = component;
        auto* bytes = static_cast<char*> (lying.getData());
        const auto sizeAt = lying.getSize() - tailBytes;
        const auto storedSize = juce::ByteOrder::swapIfBigEndian (c.size);
        std::memcpy (bytes + sizeAt, &storedSize, sizeof (storedSize));
        if (c.nothingStopsARead)
        {
            const juce::uint32 largestLength = 0x7fffffff;
            std::memcpy (bytes + 4, &largestLength, sizeof (largestLength));
            for (size_t i = 8; i < sizeAt; ++i)
                if (bytes[i] == 0)
                    bytes[i] = ' ';
        }

        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        const auto hostState = hostStateAround (lying);
        plugin->setStateInformation (hostState.getData(), int (hostState.getSize()));
        auto* mix = hostedParameter (*plugin, "Delay Mix");
        ASSERT_NE (mix, nullptr);
        if (c.mixRestored)
            runMessageLoopUntil ([&] { return std::abs (mix->getValue() - kSavedMix) < kNormalisedTolerance; });
        else
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        if (c.mixRestored)
            EXPECT_NEAR (mix->getValue(), kSavedMix, kNormalisedTolerance);
        else
            EXPECT_TRUE (std::abs (mix->getValue() - kSavedMix) < kNormalisedTolerance ||
                         std::abs (mix->getValue() - mix->getDefaultValue()) < kNormalisedTolerance)
                << mix->getValue();
    }
}
