#pragma once

// The faceplate with every control on it, built from a layout and bound to
// the parameters: the knobs with their caps, lit printing and alternate
// printings, the IN button, the levers, the serial-number legend, the MIX
// padlock and the ring round DUCK. The editor shows it under the preset bar;
// the artwork tool paints it off screen, so the tool's preview is whatever
// the editor shows. What follows the parameters over time (the alternates a
// switch selects, the duck ring) is stepped by the owner.

#include "editor/ChromeSwitch.h"
#include "editor/DuckDisplay.h"
#include "editor/Faceplate.h"
#include "editor/FaceplateKnob.h"
#include "editor/FaceplateLayout.h"
#include "editor/InButton.h"
#include "editor/MixLock.h"
#include "editor/PrintedLegend.h"
#include "presets/library/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace larchmere
{
class FaceplateView : public Faceplate
{
public:
    static constexpr const char* kSerial = "QTV00026";

    // `layout` must outlive the view. The view's size is the layout's.
    FaceplateView (const FaceplateLayout& layout,
                   juce::AudioProcessorValueTreeState& tree,
                   presets::PresetManager& presetManager);
    ~FaceplateView() override;

    // Re-binds each knob to the parameter its switch selects (TIME to a
    // note value under SYNC).
    void updateAlternateBindings();

    // Moves the duck ring one step towards `duckAmount`; repaints it when it
    // changed.
    void updateDuckDisplay (float duckAmount, float powerLevel);

    const DuckDisplay& getDuckDisplay() const noexcept { return duckDisplay; }
    const juce::OwnedArray<FaceplateKnob>& getKnobs() const noexcept { return knobs; }
    FaceplateKnob* findKnob (const juce::String& layoutParam) const;
    const juce::OwnedArray<InButton>& getInButtons() const noexcept { return inButtons; }
    const juce::OwnedArray<ChromeSwitch>& getSwitches() const noexcept { return switches; }

private:
    // A knob that shows another parameter while a switch is up.
    struct AlternateBinding
    {
        static constexpr float kAbsent = 1.0e9f;

        FaceplateKnob* knob = nullptr;
        size_t attachmentIndex = 0;
        const std::atomic<float>* switchValue = nullptr;
        float showFrom1 = kAbsent, showFrom2 = kAbsent, showFrom3 = kAbsent;
        std::array<juce::String, 5> params; // the knob's own, then alternates 1 to 4
        juce::String currentParam;
    };

    juce::RangedAudioParameter* findParameter (const juce::String& id) const;
    void createKnobs();
    void createKnob (const KnobSpec& spec, juce::RangedAudioParameter& parameter);
    void setDoubleClickValue (FaceplateKnob& knob, juce::RangedAudioParameter& parameter);
    void addAlternateBinding (const KnobSpec& spec, FaceplateKnob& knob);
    void createInButtons();
    void createSwitches();
    void createMixLock (presets::PresetManager& presetManager);
    void rebind (AlternateBinding& binding, int alternate, const juce::String& param);

    const FaceplateLayout& layout;
    juce::AudioProcessorValueTreeState& tree;
    juce::OwnedArray<FaceplateKnob> knobs;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> sliderAttachments;
    juce::OwnedArray<InButton> inButtons;
    juce::OwnedArray<ChromeSwitch> switches;
    std::vector<AlternateBinding> alternateBindings;
    DuckDisplay duckDisplay; // the DUCK knob, its parameter and the smoothed depth shown
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> buttonAttachments;
    PrintedLegend legend;
    std::unique_ptr<MixLock> mixLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceplateView)
};
} // namespace larchmere
