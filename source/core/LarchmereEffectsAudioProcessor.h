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
#include <thread>

class LarchmereEffectsAudioProcessor : public juce::AudioProcessor,
                                       public juce::AudioProcessorValueTreeState::Listener,
                                       public juce::AsyncUpdater,
                                       private juce::Timer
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

    // Keeps IN and POWER complementary: the switch that did not change last
    // follows the one that did, as one host gesture. Runs on the message
    // thread: at once for changes made there, from a short timer for changes
    // from other threads. An offline host that runs no message loop calls it
    // itself before processing.
    void applyPendingCoupling();

    // The engine reads every parameter through this table, in the order of
    // engineParameterTable(); published IDs point at the tree's raw values,
    // which other threads write while the audio thread reads them.
    using ParameterValue = std::atomic<float>;
    const ParameterValue* engineParameter (int index) const noexcept { return parameterValues[size_t (index)]; }
    const ParameterValue* engineParameter (const char* id) const noexcept;

    static const juce::StringArray& productFamily();
    static constexpr const char* productName = "Larchmere Tape Delay";

    juce::AudioProcessorValueTreeState parameters;
    larchmere::presets::PresetManager presetManager;
    // Which coupled switch changed last (1 "delayOn", 2 "masterBypass"); written
    // from any thread, read by the coupling on the message thread.
    std::atomic<int> lastCoupledChange { 0 };
    // The echo's ducking depth for the editor's ring: written by the audio
    // thread every block, read by the editor's timer.
    std::atomic<float> delayDuckAmount { 0.0f };

private:
    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // The value pointers of the parameters the audio path reads, looked up
    // once at prepare time so the audio thread never searches by name.
    struct AudioParameters
    {
        const ParameterValue* delayOn = nullptr;
        const ParameterValue* delayTime = nullptr;
        const ParameterValue* delayNote = nullptr;
        const ParameterValue* delaySync = nullptr;
        const ParameterValue* delayFeedback = nullptr;
        const ParameterValue* delayWowFlutter = nullptr;
        const ParameterValue* delaySaturation = nullptr;
        const ParameterValue* delayTone = nullptr;
        const ParameterValue* delayMix = nullptr;
        const ParameterValue* delayWidth = nullptr;
        const ParameterValue* delayLowCut = nullptr;
        const ParameterValue* delayHighCut = nullptr;
        const ParameterValue* delayMode = nullptr;
        const ParameterValue* delayHeads = nullptr;
        const ParameterValue* delayDuck = nullptr;
        const ParameterValue* outputGain = nullptr;
        const ParameterValue* masterBypass = nullptr;
    };

    const ParameterValue* rawValueOrFallback (const juce::String& parameterId, float fallback);
    void resolveAudioParameters() noexcept;
    void updateEngineSettings (const larchmere::PlayheadInfo& info, bool noRamp) noexcept;
    void processSubBlock (float* const* channels, int numChannels, int n, bool& sawNonFinite) noexcept;
    void resetEngines() noexcept;
    void restoreLockedIds (const juce::String& lockedText);
    void timerCallback() override;

    std::map<juce::String, std::unique_ptr<ParameterValue>> fallbackValues;
    std::array<const ParameterValue*, larchmere::kNumEngineParameters> parameterValues {};

    double sampleRate = 48000.0;
    int numProcessChannels = 2;
    bool prepared = false;
    larchmere::TapeDelayEngine tapeDelay;
    LinearSmoother delayOnSmoothed;
    LinearSmoother delayMixSmoothed;
    LinearSmoother outputGainSmoothed;
    LinearSmoother activeSmoothed;
    AudioParameters audioParameters;

    // The on state of each coupled switch as its last notification left it,
    // so that a notification repeating an unchanged value is not mistaken
    // for a change.
    std::atomic<bool> echoWasOn { true };
    std::atomic<bool> bypassWasOn { false };
    // Set by a change of either switch, taken by applyPendingCoupling().
    std::atomic<bool> couplingPending { false };
    // Posting a message locks and may allocate, so only the message thread
    // does it; other threads, the audio thread among them, leave the change
    // to the timer. Empty when the processor was built on another thread.
    std::thread::id messageThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarchmereEffectsAudioProcessor)
};
