// Every thread a host may call the plug-in on, at once: the audio thread
// runs processBlock while other threads automate every parameter, save and
// restore the state, change programs and lock and unlock parameters, and the
// message thread saves, loads and steps through preset files and opens and
// closes the editor; and restores racing preset changes must never let a
// preset touch a locked parameter. Built with ThreadSanitizer by scripts/test-hostile.sh,
// which must report nothing; in the ordinary build it checks that the audio
// stays finite and bounded and the plug-in stays usable.

#include "helpers/PluginStateHelpers.h"
#include "helpers/ProcessorHarness.h"

#include "state/ParameterIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using namespace larchmere;
using namespace larchmere::test;

constexpr int kMessageRounds = 150;
constexpr int kEditorEvery = 25;
constexpr int kPresetFileNames = 3;
constexpr int kBlockSize = 256;
constexpr int kMixLooks = 2000;
constexpr float kLockedMix = 77.0f; // no factory preset sets this
// Feedback above unity is held by the soft clipper; with the output level
// at its top the output still stays far below this.
constexpr float kOutputBound = 32.0f;

class ThreadStressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager().setPresetsRoot (presets.root);
        harness.prepare (48000.0, 2);
    }

    presets::PresetManager& manager() { return harness.processor.presetManager; }
    LarchmereEffectsAudioProcessor& processor() { return harness.processor; }

    // Runs `body` on a thread of its own, over and over until the test stops.
    void runWhileTesting (std::function<void (juce::Random&)> body)
    {
        const auto seed = juce::int64 (threads.size() + 1) * 7919;
        threads.emplace_back (
            [this, body = std::move (body), seed]
            {
                juce::Random random (seed);
                while (! stop.load())
                {
                    body (random);
                    ++iterations;
                }
            });
    }

    void stopAll()
    {
        stop = true;
        for (auto& t : threads)
            t.join();
        threads.clear();
    }

    void audioThread()
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;
        juce::Random random (17);
        runWhileTesting (
            [this, buffer, midi, random] (juce::Random&) mutable
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < kBlockSize; ++i)
                        buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
                processor().processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < kBlockSize; ++i)
                    {
                        const auto y = buffer.getSample (c, i);
                        if (! std::isfinite (y))
                            ++nonFiniteSamples;
                        else if (std::abs (y) > peak)
                            peak = std::abs (y);
                    }
            });
    }

    ScratchPresetsRoot presets;
    ProcessorHarness harness;
    std::vector<std::thread> threads;
    std::atomic<bool> stop { false };
    std::atomic<long> iterations { 0 };
    // Written by the audio thread only; read after it has been joined.
    long nonFiniteSamples = 0;
    float peak = 0.0f;
};

TEST_F (ThreadStressTest, HostThreadsAndTheAudioThreadLeaveAWorkingPlugin)
{
    const auto parameters = manager().getRangedParameters();
    juce::StringArray ids;
    for (auto* p : parameters)
        ids.add (p->getParameterID());

    audioThread();
    runWhileTesting (
        [&] (juce::Random& random)
        {
            auto* p = parameters[random.nextInt (parameters.size())];
            p->beginChangeGesture();
            p->setValueNotifyingHost (random.nextFloat());
            p->endChangeGesture();
        });
    runWhileTesting (
        [&] (juce::Random&)
        {
            juce::MemoryBlock state;
            processor().getStateInformation (state);
            processor().setStateInformation (state.getData(), int (state.getSize()));
        });
    runWhileTesting (
        [&] (juce::Random& random)
        {
            processor().setCurrentProgram (random.nextInt (processor().getNumPrograms()));
            (void)processor().getProgramName (processor().getCurrentProgram());
        });
    runWhileTesting (
        [&] (juce::Random& random)
        {
            manager().getCurrentPreset().setLocked (ids[random.nextInt (ids.size())], random.nextBool());
            (void)manager().getCurrentPreset().isModified();
        });

    // This thread is the message thread.
    juce::Random random (99);
    for (int round = 0; round < kMessageRounds; ++round)
    {
        const auto name = "Stress " + juce::String (random.nextInt (kPresetFileNames));
        EXPECT_EQ (manager().savePreset (name), "");
        const auto entries = manager().getAllPresets();
        const auto& entry = entries[size_t (random.nextInt (int (entries.size())))];
        if (! entry.isFactory())
            (void)manager().loadPresetFile (juce::File (entry.file));
        manager().stepPreset (random.nextBool() ? 1 : -1);
        (void)manager().getCurrentUserPresetFile();
        if (round % kEditorEvery == 0)
            delete processor().createEditorIfNeeded(); // the editor tells the processor it is going
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    stopAll();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    std::cout << "[ figures  ] " << iterations.load() << " calls from the host threads during " << kMessageRounds
              << " message-thread rounds\n";
    EXPECT_EQ (nonFiniteSamples, 0);
    EXPECT_LT (peak, kOutputBound);
    for (auto* p : parameters)
        EXPECT_TRUE (std::isfinite (p->getValue()) && p->getValue() >= 0.0f && p->getValue() <= 1.0f)
            << p->getParameterID();

    // Still restores a state exactly once the storm is over.
    manager().applyFactory (4);
    juce::MemoryBlock state;
    processor().getStateInformation (state);
    harness.processor.presetManager.applyFactory (0);
    processor().setStateInformation (state.getData(), int (state.getSize()));
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name, "Dub Echo");
}

// A restore replaces the locked set in one step and no preset is applied in
// the middle of a restore, so a MIX that every restored state keeps locked
// never moves, however the host's threads interleave.
TEST_F (ThreadStressTest, ALockedMixStaysWhilePresetsRaceRestores)
{
    setPlainValue (processor(), ParameterIds::delayMix, kLockedMix);
    manager().getCurrentPreset().setLocked (ParameterIds::delayMix, true);
    juce::MemoryBlock state;
    processor().getStateInformation (state);

    runWhileTesting ([&] (juce::Random&) { processor().setStateInformation (state.getData(), int (state.getSize())); });
    runWhileTesting ([&] (juce::Random& random)
                     { manager().applyFactory (random.nextInt (manager().getNumFactoryPresets())); });
    runWhileTesting ([&] (juce::Random& random)
                     { processor().setCurrentProgram (random.nextInt (processor().getNumPrograms())); });

    int moved = 0;
    for (int look = 0; look < kMixLooks; ++look)
    {
        if (std::abs (plainValue (processor(), ParameterIds::delayMix) - kLockedMix) > 0.5f) // MIX moves in whole steps
            ++moved;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    stopAll();

    EXPECT_EQ (moved, 0);
    EXPECT_TRUE (manager().getCurrentPreset().isLocked (ParameterIds::delayMix));
}
} // namespace
