#pragma once

// Shared helpers for tests: JUCE start-up, a fresh processor, and reading or
// writing parameters in plain units.

#include "processor/LarchmereEffectsAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace larchmere::test
{
// JUCE is started by the tests' common main function (TestMain.cpp); this
// stays for tests that want to say they rely on it.
inline void initialiseJuce()
{
    jassert (juce::MessageManager::getInstanceWithoutCreating() != nullptr);
}

// A processor with no presets folder at all, so that a test never lists or
// writes the user's own presets; tests of preset files give it a scratch
// folder of their own.
inline std::unique_ptr<LarchmereEffectsAudioProcessor> makeProcessor()
{
    initialiseJuce();
    auto processor = std::make_unique<LarchmereEffectsAudioProcessor>();
    processor->presetManager.setPresetsRoot ({});
    return processor;
}

// Runs the message loop in short turns until `done` holds or `boundMs` has
// passed, and says whether it holds: for what the message thread delivers
// late on a busy machine, where one fixed turn of the loop is not enough.
template <typename Condition>
bool runMessageLoopUntil (Condition done, int boundMs = 10000)
{
    constexpr int kTurnMs = 10;
    for (int waited = 0; waited < boundMs && ! done(); waited += kTurnMs)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (kTurnMs);
    return done();
}

inline juce::RangedAudioParameter& parameter (LarchmereEffectsAudioProcessor& processor, const juce::String& id)
{
    auto* p = processor.parameters.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

inline float plainValue (LarchmereEffectsAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// Sets a parameter in plain units as a host would: one complete gesture.
inline void setPlainValue (LarchmereEffectsAudioProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.convertTo0to1 (value));
    p.endChangeGesture();
}
} // namespace larchmere::test
