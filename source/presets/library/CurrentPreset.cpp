/*
 * Keeps one record of the preset in use and answers questions about it by comparing live parameter
 * values with a stored copy. PresetManager calls set to store the name, origin and values
 * together; from then on isModified measures the parameters against that copy. An empty name means
 * no preset is current, and a factory index of -1 means the preset is not a factory one.
 */
#include "presets/library/CurrentPreset.h"

#include "state/ParameterIds.h"

#include <cmath>

namespace larchmere::presets
{
namespace
{
// A preset writes a parameter only when it is at least 1e-7 away, but a
// difference counts as a user change only above this larger tolerance.
constexpr float kModifiedTolerance = 1.0e-4f;
} // namespace

CurrentPreset::CurrentPreset (juce::Array<juce::RangedAudioParameter*> rangedParameters)
    : parameters (std::move (rangedParameters))
{
}

std::vector<float> CurrentPreset::readNormalisedValues() const
{
    std::vector<float> values;
    for (auto* parameter : parameters)
        values.push_back (parameter->getValue());
    return values;
}

void CurrentPreset::set (const juce::String& newName, int newFactoryIndex, const juce::String& newFile)
{
    // The parameters are read before the lock is taken, so the lock covers only the exchange of
    // the four fields.
    auto values = readNormalisedValues();
    const juce::ScopedLock sl (lock);
    name = newName;
    factoryIndex = newFactoryIndex;
    file = newFile;
    valuesWhenCurrent = std::move (values);
}

void CurrentPreset::markModified()
{
    const juce::ScopedLock sl (lock);
    valuesWhenCurrent.clear();
}

void CurrentPreset::clear()
{
    // The stored values can stay behind, because isModified returns false on the empty name before
    // it looks at them.
    const juce::ScopedLock sl (lock);
    name = {};
    factoryIndex = -1;
    file = {};
}

bool CurrentPreset::isModified() const
{
    const juce::ScopedLock sl (lock);
    if (name.isEmpty())
        return false;

    // After markModified the list is empty, so the sizes differ and the preset counts as changed.
    if (size_t (parameters.size()) != valuesWhenCurrent.size())
        return true;

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& parameter = *parameters[i];
        const auto& id = parameter.getParameterID();
        if (id == ParameterIds::masterBypass || isLocked (id))
            continue;
        // Both values are normalised: a move from 0.5 to 0.50005 is ignored, one to 0.5002 counts.
        if (std::abs (parameter.getValue() - valuesWhenCurrent[size_t (i)]) > kModifiedTolerance)
            return true;
    }
    return false;
}

CurrentPreset::Snapshot CurrentPreset::getSnapshot() const
{
    const juce::ScopedLock sl (lock);
    return { name, factoryIndex, file, isModified(), lockedIds };
}

juce::String CurrentPreset::getName() const
{
    const juce::ScopedLock sl (lock);
    return name;
}

int CurrentPreset::getUnmodifiedFactoryIndex() const
{
    const juce::ScopedLock sl (lock);
    return factoryIndex < 0 || isModified() ? -1 : factoryIndex;
}

bool CurrentPreset::matches (const PresetEntry& entry) const
{
    const juce::ScopedLock sl (lock);
    if (name.isEmpty())
        return false;
    if (entry.isFactory())
        return entry.factoryIndex == factoryIndex;
    // Without the index test, a file entry could match while a factory preset is current.
    return factoryIndex == -1 && entry.file.equalsIgnoreCase (file);
}

void CurrentPreset::setLocked (const juce::String& parameterId, bool locked)
{
    const juce::ScopedLock sl (lock);
    if (locked)
        lockedIds.addIfNotAlreadyThere (parameterId);
    else
        lockedIds.removeString (parameterId);
}

bool CurrentPreset::isLocked (const juce::String& parameterId) const
{
    const juce::ScopedLock sl (lock);
    return lockedIds.contains (parameterId);
}

void CurrentPreset::setLockedIds (juce::StringArray parameterIds)
{
    const juce::ScopedLock sl (lock);
    // The old set leaves in the by-value argument.
    lockedIds.swapWith (parameterIds);
}
} // namespace larchmere::presets
