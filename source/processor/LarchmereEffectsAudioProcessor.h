#pragma once

// The object the host creates for every instance of the plug-in. It owns the
// parameter tree, the preset manager and the audio engine, answers the host's
// questions about identity, buses, tail, programs and state, and runs the
// block path: the engine in sub-blocks, with the on, mix, output level and
// bypass ramps around it. How the knobs set the engine is ParameterMapping's.

#include "engine/echo/TapeDelayEngine.h"
#include "engine/shared/Nonblocking.h"
#include "presets/library/HostPrograms.h"
#include "presets/library/PresetManager.h"
#include "processor/EngineParameterTable.h"
#include "processor/ParameterMapping.h"
#include "processor/PlayheadInfo.h"
#include "processor/SwitchCoupling.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>

class LarchmereEffectsAudioProcessor : public juce::AudioProcessor
{
public:
    LarchmereEffectsAudioProcessor();
    ~LarchmereEffectsAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    // The audio thread's entry point: never blocks (Nonblocking.h).
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) LARCHMERE_NONBLOCKING override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Keeps IN and POWER complementary (SwitchCoupling). An offline host that
    // runs no message loop calls this itself before processing.
    void applyPendingCoupling();

    // The sample rates the plug-in runs at. prepareToPlay at any other rate
    // leaves the plug-in unprepared: it passes its input through unchanged
    // and sizes no buffer for that rate.
    static constexpr double kMinSampleRate = 8000.0;
    static constexpr double kMaxSampleRate = 768000.0;
    static bool isSupportedSampleRate (double rate) noexcept;

    // One value pointer per entry of engineParameterTable(), in its order:
    // the IDs this edition publishes point at the tree's raw values, which
    // other threads write while the audio thread reads them, the rest at
    // fixed fallbacks. This edition's audio path reads its 17 parameters
    // through ParameterMapping, which takes their pointers from here once, at
    // prepare time; the table's other entries serve the family's other
    // editions, whose engines share the processor, and keep their fallbacks.
    using ParameterValue = std::atomic<float>;
    const ParameterValue* engineParameter (int index) const noexcept { return parameterValues[size_t (index)]; }
    const ParameterValue* engineParameter (const char* id) const noexcept;

    static const juce::StringArray& productFamily();
    static constexpr const char* productName = "Larchmere Tape Delay";

    juce::AudioProcessorValueTreeState parameters;
    larchmere::presets::PresetManager presetManager;
    // The echo's ducking depth for the editor's ring: written by the audio
    // thread every block, read by the editor's timer.
    std::atomic<float> delayDuckAmount { 0.0f };

private:
    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    const ParameterValue* rawValueOrFallback (const juce::String& parameterId, float fallback);
    larchmere::ParameterMapping::Parameter audioParameter (const char* id) const noexcept;
    void updateEngineSettings (const larchmere::PlayheadInfo& info, bool noRamp) noexcept;
    void processSubBlock (float* const* channels, int numChannels, int n, bool& sawNonFinite) noexcept;
    larchmere::SwitchCoupling::Switch coupledSwitch (const char* id) const;

    // The factory presets as the host's programs.
    larchmere::presets::HostPrograms hostPrograms { presetManager };

    std::map<juce::String, std::unique_ptr<ParameterValue>> fallbackValues;
    std::array<const ParameterValue*, larchmere::kNumEngineParameters> parameterValues {};
    // Per entry of parameterValues: the published parameter's default, or
    // the fixed fallback.
    std::array<float, larchmere::kNumEngineParameters> parameterDefaults {};

    double sampleRate = 48000.0;
    int numProcessChannels = 2;
    bool prepared = false;
    larchmere::TapeDelayEngine tapeDelay;
    LinearSmoother delayOnSmoothed;
    LinearSmoother delayMixSmoothed;
    LinearSmoother outputGainSmoothed;
    LinearSmoother activeSmoothed;
    larchmere::ParameterMapping mapping;

    // Made once the raw values it reads are resolved.
    std::unique_ptr<larchmere::SwitchCoupling> coupling;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarchmereEffectsAudioProcessor)
};
