// Builds the controls the way the editor places them on the panel: knobs at
// their layout bounds, the IN button with a 26-pixel margin, the levers with
// a 40-pixel margin, the padlock beside MIX's last printed value.

#include "LiveFaceplate.h"

#include "editor/ChromeSwitch.h"
#include "editor/DuckDisplay.h"
#include "editor/Faceplate.h"
#include "editor/FaceplateKnob.h"
#include "editor/FaceplateLayout.h"
#include "editor/FaceplateLookAndFeel.h"
#include "editor/InButton.h"
#include "editor/MixLock.h"
#include "editor/PrintedLegend.h"

#include "BinaryData.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace larchmere::art
{
namespace
{
constexpr int kPresetBarHeight = 54;
constexpr float kButtonMargin = 26.0f;
constexpr float kSwitchMargin = 40.0f;
constexpr int kDuckTicks = 200; // enough timer ticks for the ring to settle

juce::Image picture (const juce::String& name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

juce::Image capFor (const juce::String& colour)
{
    if (colour == "red" || colour == "blue")
        return picture ("cap_" + colour + "_png");
    if (colour.startsWith ("knurl"))
        if (auto knurled = picture ("cap_" + colour + "_png"); knurled.isValid())
            return knurled;
    return picture ("cap_dark_png");
}

// Everything the faceplate holds, in the editor's order (knobs, buttons,
// levers, legend, padlock), with its attachments.
struct Controls
{
    std::vector<std::unique_ptr<FaceplateKnob>> knobs;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> knobAttachments;
    std::vector<std::unique_ptr<InButton>> buttons;
    std::vector<std::unique_ptr<ChromeSwitch>> switches;
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> buttonAttachments;
    std::unique_ptr<PrintedLegend> legend;
    std::unique_ptr<MixLock> mixLock;
};

void addKnobs (Controls& controls,
               Faceplate& faceplate,
               const FaceplateLayout& layout,
               juce::AudioProcessorValueTreeState& tree)
{
    for (const auto& spec : layout.knobs)
    {
        auto* parameter = tree.getParameter (spec.param);
        if (parameter == nullptr)
            continue;
        auto knob = std::make_unique<FaceplateKnob> (spec,
                                                     *parameter,
                                                     capFor (spec.colour),
                                                     picture ("cap_light_png"),
                                                     picture ("panel_lit_png"),
                                                     layout.assetScale);

        // The alternate whose switch is on, as the editor's timer would pick it.
        if (const auto& alternate = spec.alternates[0]; alternate.has_value())
        {
            knob->setAlternatePictures (1, picture ("panel_alt_png"), picture ("panel_lit_alt_png"));
            const auto* switchValue = tree.getRawParameterValue (alternate->switchParam);
            if (switchValue != nullptr && switchValue->load() >= alternate->showFrom)
                if (auto* alternateParameter = tree.getParameter (alternate->param))
                {
                    knob->setAlternate (1, *alternateParameter);
                    parameter = alternateParameter;
                }
        }

        controls.knobAttachments.push_back (std::make_unique<juce::SliderParameterAttachment> (*parameter, *knob));
        faceplate.addAndMakeVisible (*knob);
        controls.knobs.push_back (std::move (knob));
    }
}

void addButtonsAndSwitches (Controls& controls,
                            Faceplate& faceplate,
                            const FaceplateLayout& layout,
                            juce::AudioProcessorValueTreeState& tree)
{
    for (const auto& spec : layout.buttons)
        if (auto* parameter = tree.getParameter (spec.param))
        {
            const auto bounds = spec.rect.expanded (kButtonMargin).getSmallestIntegerContainer();
            auto button = std::make_unique<InButton> (spec.rect - bounds.getPosition().toFloat());
            button->setBounds (bounds);
            controls.buttonAttachments.push_back (
                std::make_unique<juce::ButtonParameterAttachment> (*parameter, *button));
            faceplate.addAndMakeVisible (*button);
            controls.buttons.push_back (std::move (button));
        }

    for (const auto& spec : layout.switches)
        if (auto* parameter = tree.getParameter (spec.param))
        {
            const auto bounds = spec.slot.expanded (kSwitchMargin).getSmallestIntegerContainer();
            auto lever = std::make_unique<ChromeSwitch> (
                spec.slot - bounds.getPosition().toFloat(),
                picture (spec.isHorizontal() ? "toggle_horizontal_png" : "toggle_vertical_png"));
            lever->setBounds (bounds);
            controls.buttonAttachments.push_back (
                std::make_unique<juce::ButtonParameterAttachment> (*parameter, *lever));
            lever->jumpToToggleState();
            faceplate.addAndMakeVisible (*lever);
            controls.switches.push_back (std::move (lever));
        }
}
} // namespace

juce::Image LiveFaceplate::compose (LarchmereEffectsAudioProcessor& processor, float duckDepth)
{
    const auto layout = parseFaceplateLayout (embeddedFaceplateLayoutText());
    auto& tree = processor.parameters;

    Faceplate faceplate (picture ("panel_bg_jpg"));
    faceplate.setBounds (0, 0, juce::roundToInt (layout.width), juce::roundToInt (layout.height));

    DuckDisplay duck (layout, tree);
    for (int i = 0; i < kDuckTicks; ++i)
        duck.update (duckDepth, 1.0f);
    faceplate.paintCallback = [&duck] (juce::Graphics& g) { duck.paint (g); };

    Controls controls;
    addKnobs (controls, faceplate, layout, tree);
    addButtonsAndSwitches (controls, faceplate, layout, tree);

    controls.legend =
        std::make_unique<PrintedLegend> ("SERIAL QTV00026", FaceplateLookAndFeel::createEmbeddedTypeface());
    controls.legend->setBounds (74, 71, 300, 20);
    faceplate.addAndMakeVisible (*controls.legend);

    for (const auto& spec : layout.knobs)
        if (spec.param == "delayMix" && ! spec.labels.empty())
        {
            controls.mixLock = std::make_unique<MixLock> (processor.presetManager, spec.param);
            controls.mixLock->setBounds (MixLock::placeBeside (spec.labels.back()));
            faceplate.addAndMakeVisible (*controls.mixLock);
        }

    juce::Image image (juce::Image::RGB, faceplate.getWidth(), faceplate.getHeight() + kPresetBarHeight, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (Faceplate::kBackground));
    g.setOrigin (0, kPresetBarHeight);
    faceplate.paintEntireComponent (g, true);
    return image;
}

} // namespace larchmere::art
