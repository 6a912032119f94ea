#pragma once

// A photographed knob of the faceplate: the cap picture turns over the
// panel's printed scale and the printed value nearest its pointer glows. It
// is a Slider for the framework's attachments, value popup and
// accessibility, but it takes over the mouse, wheel and keys so that it
// behaves like the hardware: a fixed drag distance for the whole travel, a
// click on a printed value jumps there, and small wheel steps add up on
// stepped parameters instead of being snapped away.
//
// The component covers the knob and all its printing (in panel coordinates:
// it is a child of the faceplate), but reacts only near the cap or over a
// printed value. It decides what shows (the binding, the lit value, the
// cap's turn); KnobPainter draws it.

#include "editor/FaceplateLayout.h"
#include "editor/KnobPainter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace larchmere
{
class FaceplateKnob : public juce::Slider
{
public:
    static constexpr int kNumAlternates = 4;
    static constexpr double kDragPixels = 220.0;
    static constexpr double kFineDragFactor = 5.0; // with Shift
    static constexpr float kLabelReach = 8.0f;     // a press this near a printed value jumps to it
    static constexpr float kHitRadiusFactor = 1.45f;
    static constexpr double kWheelGain = 0.6;
    static constexpr double kWheelResync = 0.02;
    static constexpr float kKeyStep = 0.02f;
    static constexpr float kFineKeyStep = 0.004f;
    static constexpr int kMaxSteppedKeys = 63; // more steps than this count as continuous for the keys

    FaceplateKnob (const KnobSpec& spec,
                   juce::RangedAudioParameter& parameter,
                   juce::Image cap,
                   juce::Image light,
                   juce::Image litPanel,
                   float assetScale);

    // Printing of alternate 1 to 4: the alternate panel and its lit version.
    void setAlternatePictures (int index, juce::Image panel, juce::Image lit);

    // Binds the knob to alternate `index` (0 for the knob's own binding) and
    // `parameter`; the caller re-attaches the slider to that parameter.
    void setAlternate (int index, juce::RangedAudioParameter& parameter);
    int getCurrentAlternate() const noexcept { return currentAlternate; }
    juce::RangedAudioParameter& getParameter() const noexcept { return *parameter; }

    // The knob's top-left corner in panel coordinates.
    juce::Point<float> getBoundsOrigin() const noexcept { return boundsOrigin; }
    // The cap's centre in the knob's own coordinates.
    juce::Point<float> getCentreInBounds() const noexcept { return centreLocal; }

    int labelIndexAt (juce::Point<float> local) const;
    float labelFraction (int index) const;
    int currentLabelIndex();
    double currentFraction();

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    struct Binding
    {
        const std::vector<juce::Rectangle<float>>* labels;
        bool reversed;
    };

    Binding activeBinding() const;
    const KnobAlternate* activeAlternate() const;
    juce::Rectangle<float> labelBox (int index) const;
    float stepPastSnapping (float target, bool up) const;
    void setProportion (double proportion);
    void setFractionAsGesture (double fraction);

    KnobSpec spec;
    juce::RangedAudioParameter* parameter;
    juce::Image cap, light, litPanel;
    std::array<juce::Image, kNumAlternates + 1> altPanel, altLit; // index 0 unused
    int currentAlternate = 0;
    juce::Point<float> boundsOrigin, centreLocal;
    KnobPainter painter;
    double dragPosition = 0.0;
    double wheelPosition = -1.0;
    double wheelFraction = -1.0; // the knob's fraction after the last wheel step
    juce::Point<float> lastMouse;
    bool focusedByTab = false;
    bool clickHandled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceplateKnob)
};

} // namespace larchmere
