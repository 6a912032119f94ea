// The editor as a host drives it: through the built VST3, the plug-in window
// is opened and closed again and again while another thread automates the
// parameters and the audio thread keeps processing. Built with
// AddressSanitizer and LeakSanitizer (scripts/test-sanitizers.sh) this finds
// leaks, use after free and races on teardown in the editor's lifetime.

#include "helpers/BuiltPlugin.h"
#include "helpers/ScratchHome.h"

#include "HeadlessDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
// Window-manager atoms must exist before JUCE opens its display.
const bool displayPrepared = (larchmere::HeadlessDisplay::prepare(), true);

constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 256;
constexpr int kOpenings = 50;
constexpr int kOpenMs = 70; // two editor timer ticks

// Runs `step` on a thread of its own until stopped.
class Worker
{
public:
    template <typename Step>
    explicit Worker (Step step)
        : thread (
              [this, step]() mutable
              {
                  while (! stop.load())
                      step();
              })
    {
    }

    ~Worker()
    {
        stop.store (true);
        thread.join();
    }

private:
    std::atomic<bool> stop { false };
    std::thread thread;
};
} // namespace

TEST (EditorThroughHost, OpensAndClosesFiftyTimesWhileAutomatedAndPlaying)
{
    ASSERT_TRUE (displayPrepared);
    ASSERT_TRUE (larchmere::HeadlessDisplay::isConnected()) << "needs an X display (run under xvfb-run)";
    // The plug-in keeps its settings and presets below ~/.config, which JUCE
    // finds through HOME alone: the scratch HOME every test process runs with
    // (tests/helpers/TestMain.cpp) keeps the user's own out of reach.

    auto plugin = larchmere::test::loadBuiltVst3 (kSampleRate, kBlockSize);
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;
    auto& instance = *plugin.instance;
    ASSERT_TRUE (instance.hasEditor());
    instance.prepareToPlay (kSampleRate, kBlockSize);

    // The plug-in's own parameters; the wrapper's program parameter comes last.
    auto parameters = instance.getParameters();
    parameters.removeLast();

    {
        juce::AudioBuffer<float> block (2, kBlockSize);
        juce::MidiBuffer midi;
        juce::Random noise (1);
        Worker audio (
            [&]
            {
                for (int channel = 0; channel < block.getNumChannels(); ++channel)
                    for (int i = 0; i < kBlockSize; ++i)
                        block.setSample (channel, i, noise.nextFloat() * 0.5f - 0.25f);
                instance.processBlock (block, midi);
                std::this_thread::sleep_for (std::chrono::microseconds (int (1.0e6 * kBlockSize / kSampleRate)));
            });

        juce::Random values (2);
        Worker automation (
            [&]
            {
                auto* parameter = parameters[values.nextInt (parameters.size())];
                parameter->setValue (values.nextFloat());
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            });

        for (int opening = 0; opening < kOpenings; ++opening)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr) << "opening " << opening;
            editor->addToDesktop (0);
            editor->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (kOpenMs);
            EXPECT_GT (editor->getWidth(), 100) << "opening " << opening;
        }
    }

    instance.releaseResources();
    plugin.instance.reset();
}

// The host negotiates the window size with the plug-in: it asks for the
// plug-in's size and then has the plug-in check it, which derives one side
// again from the other at the constrainer's ratio. Each offered size must
// survive that unchanged, including the one chosen with nothing stored.
TEST (EditorThroughHost, OpensAtEachOfferedSizeExactly)
{
    ASSERT_TRUE (displayPrepared);
    ASSERT_TRUE (larchmere::HeadlessDisplay::isConnected()) << "needs an X display (run under xvfb-run)";

    // With nothing stored the size depends on the main display's usable width.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto wideDisplay = display->userArea.getWidth() >= 1620;

    struct Case
    {
        int storedPercent; // 0: no settings file
        int width, height;
    };
    const Case cases[] = {
        { 100, 1200, 580 },
        { 125, 1500, 726 },
        { 150, 1800, 871 },
        { 0, wideDisplay ? 1500 : 1200, wideDisplay ? 726 : 580 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("stored " + juce::String (c.storedPercent) + ", display width " +
                      juce::String (display->userArea.getWidth()));
        // JUCE finds the per-user application-data folder as ~/.config (it
        // reads no XDG variable), so the planted settings file needs a home.
        larchmere::test::ScratchHome home;
        if (c.storedPercent != 0)
        {
            const auto settings = home.folder.getChildFile (".config/Larchmere DSP/Settings.xml");
            ASSERT_TRUE (settings.getParentDirectory().createDirectory());
            ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                                                   "<VALUE name=\"windowSize\" val=\"" +
                                                   juce::String (c.storedPercent) + "\"/></PROPERTIES>\n"));
        }

        // A fresh instance each time: the plug-in reads its settings file
        // once while an instance exists.
        auto plugin = larchmere::test::loadBuiltVst3 (kSampleRate, kBlockSize);
        ASSERT_NE (plugin.instance, nullptr) << plugin.error;
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->addToDesktop (0);
            editor->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (kOpenMs);
            EXPECT_EQ (editor->getWidth(), c.width);
            EXPECT_EQ (editor->getHeight(), c.height);
        }
        plugin.instance.reset();
    }
}
