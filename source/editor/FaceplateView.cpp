/*
 * Builds the panel's controls from the layout and ties each one to its parameter through a JUCE
 * attachment, skipping any entry whose parameter the tree does not have. Knobs with alternates
 * also get a binding that records which attachment to replace when their switch value crosses a
 * threshold. The constructor makes the knobs first, then runs one selection pass so the bindings
 * start on the right parameter. After that the owner keeps calling updateAlternateBindings and
 * updateDuckDisplay, and both do visible work only when something has changed.
 */
#include "editor/FaceplateView.h"

#include "editor/FaceplateLookAndFeel.h"
#include "state/ParameterIds.h"

#if LARCHMERE_HAS_RESOURCES
#include "BinaryData.h"
#endif

namespace larchmere
{
namespace
{
constexpr int kValuePopupHideMs = 1500;
// The IN button's and the levers' components reach this far beyond the key
// and the slot, for the glow and the lever's throw.
constexpr int kInButtonMargin = 26;
constexpr int kSwitchMargin = 40;
// Fixed in panel pixels rather than read from the layout; the view is sized to the layout, so
// these are also its own coordinates.
const juce::Rectangle<int> kLegendBounds { 74, 71, 300, 20 };

// Gives an invalid image when the name is unknown or the build has no resources. The image cache
// lets knobs that ask for the same picture share one decoded copy.
juce::Image embeddedPicture (const juce::String& resourceName)
{
#if LARCHMERE_HAS_RESOURCES
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size))
        return juce::ImageCache::getFromMemory (data, size);
#else
    juce::ignoreUnused (resourceName);
#endif
    return {};
}

// Anything other than red, blue or an available knurled cap gets the dark cap, including an empty
// colour.
juce::Image capPictureFor (const juce::String& colour)
{
    if (colour == "red" || colour == "blue")
        return embeddedPicture ("cap_" + colour + "_png");
    if (colour.startsWith ("knurl"))
        if (auto knurled = embeddedPicture ("cap_" + colour + "_png"); knurled.isValid())
            return knurled;
    return embeddedPicture ("cap_dark_png");
}

// Resource names of the printing of alternate 1 to 4 and its lit version.
juce::String alternatePanelName (int alternate, bool lit)
{
    // The first alternate carries no number: 1 gives "panel_alt_png", while a lit 3 gives
    // "panel_lit_alt3_png".
    const auto number = alternate == 1 ? juce::String() : juce::String (alternate);
    return juce::String (lit ? "panel_lit_alt" : "panel_alt") + number + "_png";
}

// Grown on every side, then rounded outward to whole pixels.
juce::Rectangle<int> grownOutward (juce::Rectangle<float> area, float margin)
{
    // A key from x 100.5 to 140.5 with margin 26 grows to 74.5 and 166.5, then rounds to 74 and
    // 167. The key therefore sits 26.5 pixels inside its component, a fraction the callers keep by
    // subtracting the rounded position.
    return area.expanded (margin).getSmallestIntegerContainer();
}
} // namespace

FaceplateView::FaceplateView (const FaceplateLayout& layoutToShow,
                              juce::AudioProcessorValueTreeState& parameterTree,
                              presets::PresetManager& presetManager)
    : Faceplate (embeddedPicture ("panel_bg_jpg"))
    , layout (layoutToShow)
    , tree (parameterTree)
    , duckDisplay (layoutToShow, parameterTree)
    , legend (juce::String ("SERIAL ") + kSerial, FaceplateLookAndFeel::createEmbeddedTypeface())
{
    setSize (juce::roundToInt (layout.width), juce::roundToInt (layout.height));
    // The ring is painted through this callback instead of being a child component, which is why
    // updateDuckDisplay repaints an area of the view itself.
    paintCallback = [this] (juce::Graphics& g) { duckDisplay.paint (g); };

    createKnobs();
    createInButtons();
    createSwitches();
    // Needs the knobs and their attachments in place. Each binding's currentParam is still empty,
    // so this pass binds afresh even a knob whose switch is down.
    updateAlternateBindings();

    legend.setBounds (kLegendBounds);
    addAndMakeVisible (legend);
    createMixLock (presetManager);
}

FaceplateView::~FaceplateView() = default;

juce::RangedAudioParameter* FaceplateView::findParameter (const juce::String& id) const
{
    // Empty and unknown IDs both come back as nullptr, which the callers take as "leave this
    // control out" or "keep the present binding".
    return id.isEmpty() ? nullptr : tree.getParameter (id);
}

// Matches the ID from the layout, so a knob is still found under its own parameter while it shows
// an alternate. With duplicates the first one created wins.
FaceplateKnob* FaceplateView::findKnob (const juce::String& layoutParam) const
{
    for (auto* knob : knobs)
        if (knob->getComponentID() == layoutParam)
            return knob;
    return nullptr;
}

// Skipped entries leave no gap, so an index into knobs need not match the same index in
// layout.knobs.
void FaceplateView::createKnobs()
{
    for (const auto& spec : layout.knobs)
        if (auto* parameter = findParameter (spec.param))
            createKnob (spec, *parameter);
}

void FaceplateView::createKnob (const KnobSpec& spec, juce::RangedAudioParameter& parameter)
{
    auto* knob = knobs.add (std::make_unique<FaceplateKnob> (spec,
                                                             parameter,
                                                             capPictureFor (spec.colour),
                                                             embeddedPicture ("cap_light_png"),
                                                             embeddedPicture ("panel_lit_png"),
                                                             layout.assetScale));
    // The layout's ID stays with the knob, whatever it is bound to later.
    knob->setComponentID (spec.param);
    addAndMakeVisible (knob);
    // Must be pushed before addAlternateBinding runs, because that takes the last attachment to be
    // this knob's.
    sliderAttachments.push_back (std::make_unique<juce::SliderParameterAttachment> (parameter, *knob));
    setDoubleClickValue (*knob, parameter);
    knob->setPopupDisplayEnabled (true, true, this, kValuePopupHideMs);

    // Alternate 1 is the gate: its switch drives the whole binding, and addAlternateBinding reads
    // it without a further check.
    if (spec.alternates[0].has_value())
    {
        for (int alternate = 1; alternate <= FaceplateKnob::kNumAlternates; ++alternate)
            if (spec.alternates[size_t (alternate - 1)].has_value())
                knob->setAlternatePictures (alternate,
                                            embeddedPicture (alternatePanelName (alternate, false)),
                                            embeddedPicture (alternatePanelName (alternate, true)));
        addAlternateBinding (spec, *knob);
    }
}

void FaceplateView::setDoubleClickValue (FaceplateKnob& knob, juce::RangedAudioParameter& parameter)
{
    // The parameter's default is normalised while the slider works in real units, hence the
    // conversion: on a linear 0 to 2000 range, 0.25 becomes 500. An Alt-click resets the knob too.
    knob.setDoubleClickReturnValue (true,
                                    double (parameter.convertFrom0to1 (parameter.getDefaultValue())),
                                    juce::ModifierKeys::altModifier);
}

void FaceplateView::addAlternateBinding (const KnobSpec& spec, FaceplateKnob& knob)
{
    AlternateBinding binding;
    binding.knob = &knob;
    // An index rather than a pointer, since the vector may reallocate as knobs are added and
    // rebind replaces the attachment in its slot. Attachments are only appended, so the index
    // stays valid.
    binding.attachmentIndex = sliderAttachments.size() - 1;
    // May be null for an unknown ID; updateAlternateBindings then reads the switch as 0.
    binding.switchValue = tree.getRawParameterValue (spec.alternates[0]->switchParam);
    binding.params[0] = spec.param;
    for (size_t i = 0; i < spec.alternates.size(); ++i)
        if (spec.alternates[i].has_value())
            binding.params[i + 1] = spec.alternates[i]->param;

    // An alternate the layout lacks leaves its threshold at kAbsent, far above ordinary switch
    // values.
    float* showFrom[] = { &binding.showFrom1, &binding.showFrom2, &binding.showFrom3 };
    for (size_t i = 0; i < std::size (showFrom); ++i)
        if (spec.alternates[i].has_value())
            *showFrom[i] = spec.alternates[i]->showFrom;

    alternateBindings.push_back (std::move (binding));
}

void FaceplateView::createInButtons()
{
    for (const auto& spec : layout.buttons)
    {
        auto* parameter = findParameter (spec.param);
        if (parameter == nullptr)
            continue;
        const auto bounds = grownOutward (spec.rect, float (kInButtonMargin));
        // The button wants the key relative to its own component, so the rounded position is taken
        // off the panel coordinates.
        auto* button = inButtons.add (std::make_unique<InButton> (spec.rect - bounds.getPosition().toFloat()));
        button->setBounds (bounds);
        button->setTitle (spec.param);
        addAndMakeVisible (button);
        buttonAttachments.push_back (std::make_unique<juce::ButtonParameterAttachment> (*parameter, *button));
    }
}

void FaceplateView::createSwitches()
{
    for (const auto& spec : layout.switches)
    {
        auto* parameter = findParameter (spec.param);
        if (parameter == nullptr)
            continue;
        const auto bounds = grownOutward (spec.slot, float (kSwitchMargin));
        // A square slot counts as vertical, since isHorizontal needs the width to be strictly
        // greater.
        const auto strip = embeddedPicture (spec.isHorizontal() ? "toggle_horizontal_png" : "toggle_vertical_png");
        auto* lever = switches.add (std::make_unique<ChromeSwitch> (spec.slot - bounds.getPosition().toFloat(), strip));
        lever->setBounds (bounds);
        lever->setTitle (spec.param);
        addAndMakeVisible (lever);
        buttonAttachments.push_back (std::make_unique<juce::ButtonParameterAttachment> (*parameter, *lever));
        // Comes after the attachment, whose constructor has just set the toggle state from the
        // parameter.
        lever->jumpToToggleState();
    }
}

// Looks for the first delay mix knob with labels and puts the padlock beside its last label; if
// there is none, mixLock stays null.
void FaceplateView::createMixLock (presets::PresetManager& presetManager)
{
    for (const auto& spec : layout.knobs)
    {
        if (spec.param != ParameterIds::delayMix || spec.labels.empty())
            continue;
        mixLock = std::make_unique<MixLock> (presetManager.getCurrentPreset(), ParameterIds::delayMix);
        mixLock->setBounds (MixLock::placeBeside (spec.labels.back()));
        addAndMakeVisible (*mixLock);
        return;
    }
}

void FaceplateView::updateAlternateBindings()
{
    for (auto& binding : alternateBindings)
    {
        const auto value = binding.switchValue != nullptr ? binding.switchValue->load() : 0.0f;
        int alternate = 0;
        // Tested from the highest threshold down, because a large value passes the lower ones as
        // well. With thresholds 0.5, 1.5 and 2.5, a value of 2 selects alternate 2; testing
        // alternate 1 first would stop there.
        if (binding.params[3].isNotEmpty() && value >= binding.showFrom3)
            alternate = 3;
        else if (binding.params[2].isNotEmpty() && value >= binding.showFrom2)
            alternate = 2;
        else if (value >= binding.showFrom1)
            alternate = 1;

        const auto& param = binding.params[size_t (alternate)];
        // Lets the owner call this repeatedly without rebuilding attachments while nothing has
        // changed.
        if (alternate != binding.knob->getCurrentAlternate() || param != binding.currentParam)
            rebind (binding, alternate, param);
    }
}

// An unknown parameter leaves the knob as it was, and currentParam is not updated, so the next
// call tries again.
void FaceplateView::rebind (AlternateBinding& binding, int alternate, const juce::String& param)
{
    auto* parameter = findParameter (param);
    if (parameter == nullptr)
        return;

    binding.currentParam = param;
    auto& attachment = sliderAttachments[binding.attachmentIndex];
    // The old attachment listens to the slider, so it has to go before the knob changes over;
    // otherwise the new range and value could be written into the old parameter.
    attachment.reset();
    binding.knob->setAlternate (alternate, *parameter);
    attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *binding.knob);
    // The reset value belongs to the parameter, so it moves with the binding.
    setDoubleClickValue (*binding.knob, *parameter);
}

void FaceplateView::updateDuckDisplay (float duckAmount, float powerLevel)
{
    if (duckDisplay.update (duckAmount, powerLevel))
        repaint (duckDisplay.getRingArea());
}
} // namespace larchmere
