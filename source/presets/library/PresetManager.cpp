#include "presets/library/PresetManager.h"

#include "core/state/ParameterIds.h"
#include "core/state/PluginState.h"
#include "core/state/UntrustedText.h"
#include "presets/library/PresetFileReader.h"
#include "presets/library/PresetFileWriter.h"
#include "presets/library/PresetFolderReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

constexpr const char* kCompanyFolder = "Larchmere DSP";
constexpr const char* kPresetsFolder = "Presets";
constexpr const char* kProductPrefix = "Larchmere ";
constexpr const char* kFactoryGroup = "Factory";
constexpr const char* kUserGroup = "User";

constexpr const char* kRootTag = "LarchmerePreset";
constexpr const char* kProductAttribute = "product";
constexpr const char* kNameAttribute = "name";
constexpr const char* kIdAttribute = "id";
constexpr const char* kValueAttribute = "value";
constexpr const char* kParamTag = "PARAM";

// A preset file is a couple of kilobytes; anything far larger is not ours
// and is not read into memory.
constexpr size_t kMaxPresetFileBytes = 1 << 20;

// The file stem stays well inside the 255-byte name limit of common file
// systems once the extension is added.
constexpr size_t kMaxPresetNameBytes = 180;

// A sibling product's value may sit this far outside our range and still be
// taken (and clamped): its ranges were written with less precision.
constexpr double kSiblingRangeSlack = 0.001;

// The file name up to its last dot; a name that starts with its only dot
// (an empty stem) is kept whole.
juce::String presetNameFromFile (const juce::File& file)
{
    const auto fileName = file.getFileName();
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot > 0 ? fileName.substring (0, dot) : fileName;
}

juce::XmlElement* findChildWithId (juce::XmlElement& state, const juce::String& id)
{
    for (auto* child : state.getChildIterator())
        if (child->getStringAttribute (kIdAttribute) == id)
            return child;
    return nullptr;
}

juce::XmlElement* findChildTagged (const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

std::unique_ptr<juce::XmlElement> readPresetDocument (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! PresetFileReader::read (file, kMaxPresetFileBytes, bytes))
        return nullptr;

    return parseUntrustedXml (textFromUntrustedBytes (bytes));
}

juce::String removeControlCharacters (const juce::String& text)
{
    juce::String result;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c >= 0x20 && c != 0x7f)
            result << juce::String::charToString (c);
    }
    return result;
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree,
                              MigrationFunction migration,
                              int version,
                              const juce::String& product,
                              const juce::StringArray& productFamily,
                              std::vector<FactoryPreset> presets,
                              const juce::File& root)
    : tree (parameterTree)
    , migrate (std::move (migration))
    , stateVersion (version)
    , productName (product)
    , siblingProducts (productFamily)
    , factoryPresets (std::move (presets))
    , presetsRoot (root)
{
    siblingProducts.removeString (productName);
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
    if (size_t (parameters.size()) != snapshot.size())
        return true;

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& parameter = *parameters[i];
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

juce::String PresetManager::findPresetFileNamed (const juce::String& name) const
{
    for (const auto& entry : getAllPresets())
        if (! entry.isFactory() && entry.name == name)
            return entry.file;
    return {};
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

juce::File PresetManager::defaultPresetsRoot()
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (appData == juce::File())
        return {};
    return appData.getChildFile (kCompanyFolder).getChildFile (kPresetsFolder);
}

juce::File PresetManager::getPresetsFolder (const juce::String& product) const
{
    if (presetsRoot == juce::File())
        return {};
    const auto shortName = product.startsWith (kProductPrefix)
                               ? product.fromFirstOccurrenceOf (kProductPrefix, false, false)
                               : juce::String();
    return presetsRoot.getChildFile (shortName.isNotEmpty() ? shortName : product);
}

void PresetManager::appendFolderEntries (std::vector<PresetEntry>& entries,
                                         const juce::File& folder,
                                         const juce::String& group) const
{
    if (folder == juce::File() || ! folder.isDirectory())
        return;

    juce::Array<juce::File> files;
    for (const auto& entry : PresetFolderReader::listRegularFiles (folder, presetFileExtension))
        files.add (juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + entry.name));
    // Case is ignored; the exact spelling only breaks ties, so the order
    // never depends on the order the file system lists them in.
    std::sort (files.begin(),
               files.end(),
               [] (const juce::File& a, const juce::File& b)
               {
                   const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
                   return order != 0 ? order < 0 : a.getFullPathName() < b.getFullPathName();
               });

    for (const auto& file : files)
        entries.push_back ({ presetNameFromFile (file), -1, file.getFullPathName(), group });
}

std::vector<PresetEntry> PresetManager::getAllPresets() const
{
    std::vector<PresetEntry> entries;
    for (int i = 0; i < getNumFactoryPresets(); ++i)
        entries.push_back ({ factoryPresets[size_t (i)].name, i, {}, kFactoryGroup });

    appendFolderEntries (entries, getPresetsFolder (productName), kUserGroup);
    for (const auto& sibling : siblingProducts)
        appendFolderEntries (entries, getPresetsFolder (sibling), sibling);
    return entries;
}

bool PresetManager::isInsideOwnFolder (const juce::File& file) const
{
    const auto folder = getPresetsFolder (productName);
    if (folder == juce::File() || ! file.isAChildOf (folder))
        return false;

    // A linked folder inside ours could lead anywhere on the disk.
    for (auto parent = file.getParentDirectory(); parent != folder; parent = parent.getParentDirectory())
        if (parent.isSymbolicLink())
            return false;
    return true;
}

juce::String PresetManager::sanitisePresetName (const juce::String& typedName)
{
    // A typed name can hold bytes that are not UTF-8 (pasted, or sent by a
    // host's key events); the framework's trimming and character counting
    // assume it does not.
    auto name = juce::File::createLegalFileName (removeControlCharacters (withWellFormedUtf8 (typedName).trim()));
    name = name.trimCharactersAtStart (". ").trim();
    while (name.getNumBytesAsUTF8() > kMaxPresetNameBytes)
        name = name.dropLastCharacters (1).trimEnd();
    return name;
}

juce::String PresetManager::savePreset (const juce::String& typedName)
{
    const auto name = sanitisePresetName (typedName);
    if (name.isEmpty())
        return "Please give the preset a name.";

    const auto folder = getPresetsFolder (productName);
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
    while (auto* bypass = findChildWithId (*state, ParameterIds::masterBypass))
        state->removeChildElement (bypass, true);

    juce::XmlElement root (kRootTag);
    root.setAttribute (kProductAttribute, productName);
    root.setAttribute (kNameAttribute, name);
    root.addChildElement (state.release());

    if (! PresetFileWriter::write (root, file))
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
    auto* child = findChildWithId (state, parameter.getParameterID());
    if (child == nullptr)
    {
        child = state.createNewChildElement (kParamTag);
        child->setAttribute (kIdAttribute, parameter.getParameterID());
    }
    child->setAttribute (kValueAttribute, double (currentPlainValue (parameter)));
}

void PresetManager::migrateToCurrentVersion (juce::XmlElement& state) const
{
    for (int step = readStateVersion (state, stateVersion); step < stateVersion; ++step)
        if (migrate)
            migrate (state, step);
}

void PresetManager::restoreSameProductState (juce::XmlElement state)
{
    // Migrate before pinning the bypass and the locked parameters, so that
    // the values they keep are not converted as if they came from the file.
    migrateToCurrentVersion (state);
    state.setAttribute ("stateVersion", stateVersion);

    for (auto* parameter : getRangedParameters())
        if (isMasterBypass (*parameter) || isParameterLocked (parameter->getParameterID()))
            keepCurrentValue (state, *parameter);

    restoreStateXml (tree, stateVersion, migrate, std::move (state));

    for (auto* parameter : getRangedParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void PresetManager::applySiblingValues (juce::XmlElement& state)
{
    migrateToCurrentVersion (state);

    for (auto* child : state.getChildIterator())
    {
        const auto id = child->getStringAttribute (kIdAttribute);
        auto* parameter = id.isEmpty() ? nullptr : tree.getParameter (id);
        if (parameter == nullptr || id == ParameterIds::masterBypass || isParameterLocked (id))
            continue;

        const auto value = readValueAttribute (*child, std::numeric_limits<double>::quiet_NaN());
        const auto& range = parameter->getNormalisableRange();
        if (! std::isfinite (value) || value < double (range.start) - kSiblingRangeSlack ||
            value > double (range.end) + kSiblingRangeSlack)
            continue;

        setNormalised (*parameter, range.convertTo0to1 (range.snapToLegalValue (float (value))));
    }
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    const auto document = readPresetDocument (file);
    if (document == nullptr || ! document->getTagName().equalsIgnoreCase (kRootTag))
        return false;

    const auto* stateElement = findChildTagged (*document, stateRootTag);
    if (stateElement == nullptr)
        return false;

    juce::XmlElement state (*stateElement);
    const auto product = document->getStringAttribute (kProductAttribute);
    const juce::ScopedLock restoring (restoreLock);
    if (product == productName)
        restoreSameProductState (std::move (state));
    else if (product.isNotEmpty() && siblingProducts.contains (product))
        applySiblingValues (state);
    else
        return false;

    const auto name = document->hasAttribute (kNameAttribute) ? document->getStringAttribute (kNameAttribute)
                                                              : presetNameFromFile (file);
    setCurrent (name, -1, file.getFullPathName());
    return true;
}

juce::String PresetManager::deletePresetFile (const PresetEntry& entry)
{
    const auto deleteFailed = "Couldn't delete " + entry.file + ". The folder may be read-only.";
    if (entry.isFactory() || ! juce::File::isAbsolutePath (entry.file))
        return deleteFailed;

    const juce::File file (entry.file);
    if (! isInsideOwnFolder (file) || file.isDirectory())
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
    PresetEntry current { {}, -1, {}, kUserGroup };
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
             ! isInsideOwnFolder (presetFile) || ! presetFile.existsAsFile())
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
