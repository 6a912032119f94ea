/*
 * Applies factory presets to the parameters and tracks which preset is current and whether the
 * user has moved away from it. Loading writes the parameters first and then calls setCurrent,
 * whose snapshot of normalised values is what isModified compares against. Restoring a saved state
 * takes the same snapshot but writes no parameter. The host's program calls sit on top of these,
 * and the bookkeeping they share is guarded by lock.
 */
#include "presets/PresetManager.h"

#include "core/ParameterIds.h"

#include <cmath>

namespace larchmere::presets
{
namespace
{
// A preset writes a parameter only when it is at least this far away, but a
// difference counts as a user change only above the larger tolerance.
constexpr float kSetTolerance = 1.0e-7f;
// In normalised units: a difference of 0.00005 is still written when a preset is applied, but does
// not mark the preset as modified.
constexpr float kModifiedTolerance = 1.0e-4f;

bool isMasterBypass (const juce::RangedAudioParameter& parameter)
{
    return parameter.getParameterID() == ParameterIds::masterBypass;
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree,
                              MigrationFunction migration,
                              int version,
                              const juce::String& product,
                              const juce::StringArray& productFamily,
                              std::vector<FactoryPreset> presets)
    : tree (parameterTree),
      migrate (std::move (migration)),
      stateVersion (version),
      productName (product),
      siblingProducts (productFamily),
      factoryPresets (std::move (presets))
{
    siblingProducts.removeString (productName);
}

// The order is the processor's own. The snapshot is matched to it by position, so both must come
// from this list.
juce::Array<juce::RangedAudioParameter*> PresetManager::getRangedParameters() const
{
    juce::Array<juce::RangedAudioParameter*> ranged;
    for (auto* parameter : tree.processor.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged.add (r);
    return ranged;
}

std::vector<float> PresetManager::readNormalisedValues() const
{
    std::vector<float> values;
    for (auto* parameter : getRangedParameters())
        values.push_back (parameter->getValue());
    return values;
}

void PresetManager::setNormalised (juce::RangedAudioParameter& parameter, float target)
{
    // Skipping values already in place spares the host an empty gesture for each unchanged
    // parameter.
    if (std::abs (parameter.getValue() - target) < kSetTolerance)
        return;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (target);
    parameter.endChangeGesture();
}

void PresetManager::applyFactory (int index)
{
    if (index < 0 || index >= getNumFactoryPresets())
        return;

    // Defaults go in first, so a parameter the preset does not list ends at its default and not at
    // a leftover from the previous preset. Locked parameters and the master bypass keep their
    // values in both passes.
    for (auto* parameter : getRangedParameters())
        if (! isMasterBypass (*parameter) && ! isParameterLocked (parameter->getParameterID()))
            setNormalised (*parameter, parameter->getDefaultValue());

    const auto& preset = factoryPresets[size_t (index)];
    for (const auto& [id, value] : preset.values)
    {
        auto* parameter = tree.getParameter (id);
        if (parameter == nullptr || id == ParameterIds::masterBypass || isParameterLocked (id))
            continue;
        const auto& range = parameter->getNormalisableRange();
        // Preset values are in the parameter's own units, so they are snapped to a legal step
        // before being converted to 0..1.
        setNormalised (*parameter, range.convertTo0to1 (range.snapToLegalValue (value)));
    }

    // Must follow the writes, since the snapshot is read from the parameters as they stand now.
    setCurrent (preset.name, index, {});
}

bool PresetManager::isModified() const
{
    const juce::ScopedLock sl (lock);
    if (currentName.isEmpty())
        return false;

    const auto parameters = getRangedParameters();
    // An emptied snapshot lands here too, which is how restoreCurrent marks a preset as modified
    // without knowing the original values.
    if (size_t (parameters.size()) != snapshot.size())
        return true;

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& parameter = *parameters[i];
        // Locked parameters are left out, so moving one does not count as a change until it is
        // unlocked.
        if (isMasterBypass (parameter) || isParameterLocked (parameter.getParameterID()))
            continue;
        if (std::abs (parameter.getValue() - snapshot[size_t (i)]) > kModifiedTolerance)
            return true;
    }
    return false;
}

void PresetManager::setCurrent (const juce::String& name, int factoryIndex, const juce::String& file)
{
    auto values = readNormalisedValues();
    const juce::ScopedLock sl (lock);
    currentName = name;
    currentFactoryIndex = factoryIndex;
    currentFile = file;
    snapshot = std::move (values);
}

// The saved parameter values must be in place before this call, because an unmodified preset takes
// its snapshot from them. Factory presets are matched by name, and the first match wins.
void PresetManager::restoreCurrent (const juce::String& name, bool modified)
{
    int factoryIndex = -1;
    juce::String file;

    if (name.isNotEmpty())
    {
        for (int i = 0; i < getNumFactoryPresets(); ++i)
        {
            if (factoryPresets[size_t (i)].name == name)
            {
                factoryIndex = i;
                break;
            }
        }
        if (factoryIndex < 0)
            file = findPresetFileNamed (name);
    }

    setCurrent (name, factoryIndex, file);

    if (modified)
    {
        const juce::ScopedLock sl (lock);
        snapshot.clear();
    }
}

juce::String PresetManager::findPresetFileNamed (const juce::String&) const
{
    // Preset files are not searched yet: a stored name that is no factory
    // preset stays current without index or file.
    return {};
}

void PresetManager::setParameterLocked (const juce::String& parameterId, bool locked)
{
    const juce::ScopedLock sl (lock);
    // Locks are not counted: locking an ID twice and unlocking it once leaves it unlocked.
    if (locked)
        lockedIds.addIfNotAlreadyThere (parameterId);
    else
        lockedIds.removeString (parameterId);
}

bool PresetManager::isParameterLocked (const juce::String& parameterId) const
{
    const juce::ScopedLock sl (lock);
    return lockedIds.contains (parameterId);
}

int PresetManager::getCurrentProgram() const
{
    const juce::ScopedLock sl (lock);
    // isModified takes the same lock again, which works because a juce::CriticalSection is
    // re-entrant.
    if (currentFactoryIndex < 0 || isModified())
        return 0;
    return currentFactoryIndex;
}

void PresetManager::setCurrentProgram (int index)
{
    // A host that repeats the current program changes nothing. If preset 3 has been modified, the
    // reported program is 0, so asking for 3 loads it afresh.
    if (index != getCurrentProgram())
        applyFactory (index);
}

juce::String PresetManager::getProgramName (int index) const
{
    if (index < 0 || index >= getNumFactoryPresets())
        return {};
    return factoryPresets[size_t (index)].name;
}
} // namespace larchmere::presets
