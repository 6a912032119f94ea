#pragma once

// The object the host creates for every instance of the plug-in. It owns the
// parameter tree, the preset manager and the audio engine, and answers the
// host's questions about identity, buses, tail, programs and state.

#include "core/EngineParameterTable.h"
#include "engine/PlayheadInfo.h"
#include "engine/TapeDelayEngine.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>

class LarchmereEffectsAudioProcessor : public juce::AudioProcessor,
                                       public juce::AudioProcessorValueTreeState::Listener,
                                       public juce::AsyncUpdater
{
public:
    LarchmereEffectsAudioProcessor();
    ~LarchmereEffectsAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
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

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    // The engine reads every parameter through this table, in the order of
    // engineParameterTable(); published IDs point at the tree's raw values.
    const float* engineParameter (int index) const noexcept { return parameterValues[size_t (index)]; }
    const float* engineParameter (const char* id) const noexcept;

    static const juce::StringArray& productFamily();
    static constexpr const char* productName = "Larchmere Tape Delay";

    juce::AudioProcessorValueTreeState parameters;
    larchmere::presets::PresetManager presetManager;
    // Which coupled switch changed last (1 "delayOn", 2 "masterBypass"); written
    // from any thread, read by the coupling on the message thread.
    std::atomic<int> lastCoupledChange { 0 };
    float delayDuckAmount = 0.0f;

private:
    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // The value pointers of the parameters the audio path reads, looked up
    // once at prepare time so the audio thread never searches by name.
    struct AudioParameters
    {
        const float* delayOn = nullptr;
        const float* delayTime = nullptr;
        const float* delayNote = nullptr;
        const float* delaySync = nullptr;
        const float* delayFeedback = nullptr;
        const float* delayWowFlutter = nullptr;
        const float* delaySaturation = nullptr;
        const float* delayTone = nullptr;
        const float* delayMix = nullptr;
        const float* delayWidth = nullptr;
        const float* delayLowCut = nullptr;
        const float* delayHighCut = nullptr;
        const float* delayMode = nullptr;
        const float* delayHeads = nullptr;
        const float* delayDuck = nullptr;
        const float* outputGain = nullptr;
        const float* masterBypass = nullptr;
    };

    float* rawValueOrFallback (const juce::String& parameterId, float fallback);
    void resolveAudioParameters() noexcept;
    void updateEngineSettings (const larchmere::PlayheadInfo& info, bool noRamp) noexcept;
    void processSubBlock (float* const* channels, int numChannels, int n, bool& sawNonFinite) noexcept;
    void resetEngines() noexcept;
    void restoreLockedIds (const juce::String& lockedText);

    std::map<juce::String, std::unique_ptr<float>> fallbackValues;
    std::array<float*, larchmere::kNumEngineParameters> parameterValues {};

    double sampleRate = 48000.0;
    int numProcessChannels = 2;
    bool prepared = false;
    larchmere::TapeDelayEngine tapeDelay;
    LinearSmoother delayOnSmoothed;
    LinearSmoother delayMixSmoothed;
    LinearSmoother outputGainSmoothed;
    LinearSmoother activeSmoothed;
    AudioParameters audioParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarchmereEffectsAudioProcessor)
};
