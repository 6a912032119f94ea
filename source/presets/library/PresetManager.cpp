#include "presets/library/PresetManager.h"

#include "core/state/ParameterIds.h"
#include "core/state/PluginState.h"
#include "core/state/XmlFileWriter.h"
#include "presets/library/PresetDocument.h"

#include <cmath>

namespace larchmere::presets
{
namespace
{
// A preset writes a parameter only when it is at least this far away, but a
// difference counts as a user change only above the larger tolerance.
constexpr float kSetTolerance = 1.0e-7f;
constexpr float kModifiedTolerance = 1.0e-4f;

bool isMasterBypass (const juce::RangedAudioParameter& parameter)
{
    return parameter.getParameterID() == ParameterIds::masterBypass;
}

juce::StringArray withoutProduct (juce::StringArray family, const juce::String& product)
{
    family.removeString (product);
    return family;
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree,
                              StateMigration migration,
                              int version,
                              const juce::String& product,
                              const juce::StringArray& productFamily,
                              std::vector<FactoryPreset> presets,
                              const juce::File& root)
    : tree (parameterTree)
    , migrate (std::move (migration))
    , stateVersion (version)
    , productName (product)
    , siblingProducts (withoutProduct (productFamily, product))
    , factoryPresets (std::move (presets))
    , library (product, siblingProducts, root)
{
}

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

    const juce::ScopedLock restoring (restoreLock);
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
        setNormalised (*parameter, range.convertTo0to1 (range.snapToLegalValue (value)));
    }

    setCurrent (preset.name, index, {});
}

bool PresetManager::isModified() const
{
    const juce::ScopedLock sl (lock);
    if (currentName.isEmpty())
        return false;

    const auto parameters = getRangedParameters();
    if (size_t (parameters.size()) != valuesWhenCurrent.size())
        return true;

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& parameter = *parameters[i];
        if (isMasterBypass (parameter) || isParameterLocked (parameter.getParameterID()))
            continue;
        if (std::abs (parameter.getValue() - valuesWhenCurrent[size_t (i)]) > kModifiedTolerance)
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
    valuesWhenCurrent = std::move (values);
}

int PresetManager::factoryIndexNamed (const juce::String& name) const
{
    for (int i = 0; i < getNumFactoryPresets(); ++i)
        if (factoryPresets[size_t (i)].name == name)
            return i;
    return -1;
}

juce::String PresetManager::findUserFileFor (const juce::String& name) const
{
    if (name.isEmpty() || factoryIndexNamed (name) >= 0)
        return {};
    return library.findFileNamed (name);
}

void PresetManager::restoreCurrent (const juce::String& name, bool modified)
{
    restoreCurrent (name, modified, findUserFileFor (name));
}

void PresetManager::restoreCurrent (const juce::String& name, bool modified, const juce::String& userFile)
{
    const auto factoryIndex = name.isEmpty() ? -1 : factoryIndexNamed (name);
    setCurrent (name, factoryIndex, factoryIndex < 0 ? userFile : juce::String());

    if (modified)
    {
        const juce::ScopedLock sl (lock);
        valuesWhenCurrent.clear();
    }
}

PresetManager::Snapshot PresetManager::getSnapshot() const
{
    const juce::ScopedLock sl (lock);
    return { currentName, currentFactoryIndex, currentFile, isModified(), lockedIds };
}

juce::String PresetManager::getCurrentName() const
{
    const juce::ScopedLock sl (lock);
    return currentName;
}

void PresetManager::setParameterLocked (const juce::String& parameterId, bool locked)
{
    const juce::ScopedLock sl (lock);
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

void PresetManager::setLockedParameters (juce::StringArray parameterIds)
{
    const juce::ScopedLock sl (lock);
    lockedIds.swapWith (parameterIds);
}

int PresetManager::getCurrentProgram() const
{
    const juce::ScopedLock sl (lock);
    if (currentFactoryIndex < 0 || isModified())
        return 0;
    return currentFactoryIndex;
}

void PresetManager::setCurrentProgram (int index)
{
    if (index != getCurrentProgram())
        applyFactory (index);
}

juce::String PresetManager::getProgramName (int index) const
{
    if (index < 0 || index >= getNumFactoryPresets())
        return {};
    return factoryPresets[size_t (index)].name;
}

std::vector<PresetEntry> PresetManager::getAllPresets() const
{
    std::vector<PresetEntry> entries;
    for (int i = 0; i < getNumFactoryPresets(); ++i)
        entries.push_back ({ factoryPresets[size_t (i)].name, i, {}, PresetEntry::kFactoryGroup });

    auto files = library.listFiles();
    entries.insert (entries.end(), std::make_move_iterator (files.begin()), std::make_move_iterator (files.end()));
    return entries;
}

juce::String PresetManager::savePreset (const juce::String& typedName)
{
    const auto name = PresetLibrary::sanitiseName (typedName);
    if (name.isEmpty())
        return "Please give the preset a name.";

    const auto folder = library.getOwnFolder();
    if (folder == juce::File() || folder.createDirectory().failed())
        return "Couldn't create " + folder.getFullPathName();

    const auto file = folder.getChildFile (name + presetFileExtension);
    if (file.getParentDirectory() != folder)
        return saveFailedMessage (file);
    return writePresetFile (name, file);
}

juce::String PresetManager::savePresetInPlace()
{
    // The loaded file itself, whatever it has been renamed to since: the
    // file its preset name would give may be another preset altogether.
    // Name and file come from one look at the current preset.
    const auto current = getCurrentUserPreset();
    if (current.file.isEmpty())
        return "Couldn't save " + current.name + ". Its preset file is no longer in the presets folder.";
    return writePresetFile (current.name, juce::File (current.file));
}

juce::String PresetManager::saveFailedMessage (const juce::File& file)
{
    return "Couldn't save " + file.getFullPathName() + ". The folder may be read-only.";
}

juce::String PresetManager::writePresetFile (const juce::String& name, const juce::File& file)
{
    const auto saveFailed = saveFailedMessage (file);
    auto state = createStateXml (tree, stateVersion);
    if (state == nullptr)
        return saveFailed;

    if (! XmlFileWriter::write (PresetDocument::create (productName, name, std::move (*state)), file))
        return saveFailed;

    setCurrent (name, -1, file.getFullPathName());
    notifyPresetChanged();
    return {};
}

float PresetManager::currentPlainValue (const juce::RangedAudioParameter& parameter) const
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue())));
}

void PresetManager::keepCurrentValue (juce::XmlElement& state, const juce::RangedAudioParameter& parameter) const
{
    auto* child = StateXml::findChildWithId (state, parameter.getParameterID());
    if (child == nullptr)
    {
        child = state.createNewChildElement (StateXml::kParamTag);
        child->setAttribute (StateXml::kIdAttribute, parameter.getParameterID());
    }
    child->setAttribute (StateXml::kValueAttribute, double (currentPlainValue (parameter)));
}

void PresetManager::restoreSameProductState (juce::XmlElement state)
{
    // Migrate before pinning the bypass and the locked parameters, so that
    // the values they keep are not converted as if they came from the file.
    StateXml::migrate (state, readStateVersion (state, stateVersion), stateVersion, migrate);
    state.setAttribute (StateXml::kVersionAttribute, stateVersion);

    for (auto* parameter : getRangedParameters())
        if (isMasterBypass (*parameter) || isParameterLocked (parameter->getParameterID()))
            keepCurrentValue (state, *parameter);

    restoreStateXml (tree, stateVersion, migrate, std::move (state));

    for (auto* parameter : getRangedParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void PresetManager::applySiblingValues (juce::XmlElement& state)
{
    for (const auto& value : PresetDocument::siblingValues (state, tree, stateVersion, migrate))
        if (! isParameterLocked (value.parameter->getParameterID()))
            setNormalised (*value.parameter, value.normalised);
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    auto document = PresetDocument::read (file);
    if (! document.has_value())
        return false;

    const juce::ScopedLock restoring (restoreLock);
    if (document->product == productName)
        restoreSameProductState (std::move (*document->state));
    else if (document->product.isNotEmpty() && siblingProducts.contains (document->product))
        applySiblingValues (*document->state);
    else
        return false;

    setCurrent (document->name, -1, file.getFullPathName());
    return true;
}

juce::String PresetManager::deletePresetFile (const PresetEntry& entry)
{
    const auto deleteFailed = "Couldn't delete " + entry.file + ". The folder may be read-only.";
    if (entry.isFactory() || ! juce::File::isAbsolutePath (entry.file))
        return deleteFailed;

    const juce::File file (entry.file);
    if (! library.isInsideOwnFolder (file) || file.isDirectory())
        return deleteFailed;

    const auto wasCurrent = isCurrentPreset (entry);
    if (file.existsAsFile() && ! file.deleteFile())
        return deleteFailed;

    if (wasCurrent)
        clearCurrent();
    notifyPresetChanged();
    return {};
}

void PresetManager::clearCurrent()
{
    const juce::ScopedLock sl (lock);
    currentName = {};
    currentFactoryIndex = -1;
    currentFile = {};
}

void PresetManager::notifyPresetChanged()
{
    if (onPresetChanged)
        onPresetChanged();
}

bool PresetManager::isCurrentPreset (const PresetEntry& entry) const
{
    const juce::ScopedLock sl (lock);
    if (currentName.isEmpty())
        return false;
    if (entry.isFactory())
        return entry.factoryIndex == currentFactoryIndex;
    return currentFactoryIndex == -1 && entry.file.equalsIgnoreCase (currentFile);
}

juce::String PresetManager::getCurrentUserPresetFile() const
{
    return getCurrentUserPreset().file;
}

PresetEntry PresetManager::getCurrentUserPreset() const
{
    PresetEntry current { {}, -1, {}, PresetEntry::kUserGroup };
    auto isFile = false;
    {
        const juce::ScopedLock sl (lock);
        current.name = currentName;
        isFile = currentFactoryIndex == -1;
        current.file = currentFile;
    }

    // The file system is asked outside the lock, so a slow disk never holds
    // up a host thread that wants the current preset.
    if (! isFile || ! juce::File::isAbsolutePath (current.file))
        current.file = {};
    else if (const juce::File presetFile (current.file);
             ! library.isInsideOwnFolder (presetFile) || ! presetFile.existsAsFile())
        current.file = {};
    return current;
}

void PresetManager::stepPreset (int direction)
{
    const auto entries = getAllPresets();
    const auto n = int (entries.size());
    if (n == 0 || (direction != 1 && direction != -1))
        return;

    int position = -1;
    for (int i = 0; i < n; ++i)
        if (isCurrentPreset (entries[size_t (i)]))
            position = i;

    auto candidate = position >= 0 ? (position + direction + n) % n : (direction < 0 ? n - 1 : 0);
    for (int tried = 0; tried < n; ++tried, candidate = (candidate + direction + n) % n)
    {
        const auto& entry = entries[size_t (candidate)];
        if (entry.isFactory())
            applyFactory (entry.factoryIndex);
        else if (! loadPresetFile (juce::File (entry.file)))
            continue;

        notifyPresetChanged();
        return;
    }
}
} // namespace larchmere::presets
