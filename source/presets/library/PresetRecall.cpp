/*
 * Writes preset values into the parameters, by two routes. Factory presets and siblings' values
 * are set one parameter at a time, passing over those that are kept. A state of our own product is
 * restored whole, so kept parameters are protected by writing their present values into the
 * document beforehand. A host's state is restored whole with nothing kept.
 */
#include "presets/library/PresetRecall.h"

#include "presets/library/PresetDocument.h"
#include "state/ParameterIds.h"
#include "state/PluginState.h"

#include <cmath>

namespace larchmere::presets
{
namespace
{
// A preset writes a parameter only when it is at least this far away; a
// difference counts as a user change only above a larger tolerance
// (CurrentPreset).
constexpr float kSetTolerance = 1.0e-7f;
} // namespace

PresetRecall::PresetRecall (juce::AudioProcessorValueTreeState& parameterTree,
                            juce::Array<juce::RangedAudioParameter*> rangedParameters,
                            const CurrentPreset& currentPreset,
                            StateMigration migration,
                            int version)
    : tree (parameterTree)
    , parameters (std::move (rangedParameters))
    , current (currentPreset)
    , migrate (std::move (migration))
    , stateVersion (version)
{
}

bool PresetRecall::isKept (const juce::RangedAudioParameter& parameter) const
{
    const auto& id = parameter.getParameterID();
    return id == ParameterIds::masterBypass || current.isLocked (id);
}

void PresetRecall::setNormalised (juce::RangedAudioParameter& parameter, float target)
{
    // Skipping equal values spares the host needless change gestures. Between 0.5 and 1 one float
    // step is about 6e-8 and is skipped, while two steps, about 1.2e-7, are written.
    if (std::abs (parameter.getValue() - target) < kSetTolerance)
        return;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (target);
    parameter.endChangeGesture();
}

void PresetRecall::applyFactory (const FactoryPreset& preset) const
{
    // A factory preset need not list every parameter: those it omits end at their defaults instead
    // of keeping the previous preset's values.
    for (auto* parameter : parameters)
        if (! isKept (*parameter))
            setNormalised (*parameter, parameter->getDefaultValue());

    for (const auto& [id, value] : preset.values)
    {
        auto* parameter = tree.getParameter (id);
        if (parameter == nullptr || isKept (*parameter))
            continue;
        const auto& range = parameter->getNormalisableRange();
        // Factory values are in plain units. In a linear range of 0 to 10 with steps of 0.5, 3.3
        // snaps to 3.5 and is set as 0.35.
        setNormalised (*parameter, range.convertTo0to1 (range.snapToLegalValue (value)));
    }
}

void PresetRecall::keepCurrentValue (juce::XmlElement& state, const juce::RangedAudioParameter& parameter) const
{
    auto* child = StateXml::findChildWithId (state, parameter.getParameterID());
    // A document without this parameter gets an element for it, so the kept value is stated and
    // not left to how the restore treats a missing one.
    if (child == nullptr)
    {
        child = state.createNewChildElement (StateXml::kParamTag);
        child->setAttribute (StateXml::kIdAttribute, parameter.getParameterID());
    }
    const auto& range = parameter.getNormalisableRange();
    // The document holds plain values, so the normalised one is converted back: 0.5 in a linear
    // range of -60 to 0 is stored as -30.
    const auto plain = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue())));
    child->setAttribute (StateXml::kValueAttribute, double (plain));
}

void PresetRecall::restoreHostValues (juce::XmlElement state) const
{
    restoreStateXml (tree, stateVersion, migrate, std::move (state));
}

void PresetRecall::restoreOwnState (juce::XmlElement state) const
{
    // Migrate before pinning the bypass and the locked parameters, so that
    // the values they keep are not converted as if they came from the file.
    StateXml::migrate (state, readStateVersion (state, stateVersion), stateVersion, migrate);
    // The restore below is given the migration as well; without the new version number the
    // document would still claim its old one after being converted.
    state.setAttribute (StateXml::kVersionAttribute, stateVersion);

    for (auto* parameter : parameters)
        if (isKept (*parameter))
            keepCurrentValue (state, *parameter);

    restoreStateXml (tree, stateVersion, migrate, std::move (state));

    // Announces the value of each parameter after the restore, kept or unchanged ones included,
    // without change gestures.
    for (auto* parameter : parameters)
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void PresetRecall::applySiblingValues (juce::XmlElement& state) const
{
    // No defaults are applied first, unlike a factory preset, so parameters the sibling's state
    // gives no value for stay as they are.
    for (const auto& value : PresetDocument::siblingValues (state, tree, stateVersion, migrate))
        if (! isKept (*value.parameter))
            setNormalised (*value.parameter, value.normalised);
}
} // namespace larchmere::presets
