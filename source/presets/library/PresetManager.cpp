/*
 * Puts the preset list, the preset files and the parameter values together behind the calls that
 * apply, step, save, load, delete and restore presets. The paths that set values first change the
 * parameters through the recall object and then record name, factory index and file in the current
 * preset, both under restoreLock. Slow work, such as listing folders for a host state or reading a
 * preset file, is done before that lock is taken. Saving runs the other way: the tree's state is
 * written to a file, and only a successful write changes what is current. Calls that return a
 * string give an empty one for success and a message for the user otherwise.
 */
#include "presets/library/PresetManager.h"

#include "presets/library/PresetDocument.h"
#include "state/PluginState.h"
#include "state/PresetAttributes.h"
#include "state/XmlFileWriter.h"

namespace larchmere::presets
{
namespace
{
// The list is taken by value, so the removal leaves the caller's family list alone. A family that
// lacks the product comes back unchanged.
juce::StringArray withoutProduct (juce::StringArray family, const juce::String& product)
{
    family.removeString (product);
    return family;
}

// Parameters that are not ranged are skipped, so a position in this array can differ from the
// processor's own parameter index. The pointers stay owned by the processor.
juce::Array<juce::RangedAudioParameter*> rangedParametersOf (const juce::AudioProcessor& processor)
{
    juce::Array<juce::RangedAudioParameter*> ranged;
    for (auto* parameter : processor.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged.add (r);
    return ranged;
}
} // namespace

// Members are built in the order the class declares them, which matters here: the library needs
// siblingProducts, and the current preset and the recall need the finished parameters array.
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree,
                              StateMigration migration,
                              int version,
                              const juce::String& product,
                              const juce::StringArray& productFamily,
                              std::vector<FactoryPreset> presets,
                              const juce::File& root)
    : tree (parameterTree)
    , stateVersion (version)
    , productName (product)
    , siblingProducts (withoutProduct (productFamily, product))
    , factoryPresets (std::move (presets))
    , parameters (rangedParametersOf (parameterTree.processor))
    , library (product, siblingProducts, root)
    , current (parameters)
    , recall (parameterTree, parameters, current, std::move (migration), version)
{
    if (! factoryPresets.empty())
        current.set (factoryPresets.front().name, 0, {});
}

void PresetManager::applyFactory (int index)
{
    // An index outside the list is ignored, so with 3 factory presets only 0, 1 and 2 do anything.
    if (index < 0 || index >= getNumFactoryPresets())
        return;

    const juce::ScopedLock restoring (restoreLock);
    const auto& preset = factoryPresets[size_t (index)];
    recall.applyFactory (preset);
    // Comes after the values are applied because a preset is recorded as current with the values
    // in place at that moment; the other order would pair this name with the previous values.
    current.set (preset.name, index, {});
}

void PresetManager::restoreHostState (juce::XmlElement state)
{
    // Read first, because the document is moved into the recall below and can't be read after
    // that.
    auto attributes = PresetAttributes::readFrom (state);
    const auto userFile = findUserFileFor (attributes.presetName);

    const juce::ScopedLock restoring (restoreLock);
    // Host values go in without regard to locks, so a locked parameter also takes the host's
    // value. The saved locks then replace the ones in force.
    recall.restoreHostValues (std::move (state));
    current.setLockedIds (std::move (attributes.lockedIds));
    restoreCurrent (attributes.presetName, attributes.modified, userFile);
}

// The comparison is exact, including case, and the first of two equal names wins.
int PresetManager::factoryIndexNamed (const juce::String& name) const
{
    for (int i = 0; i < getNumFactoryPresets(); ++i)
        if (factoryPresets[size_t (i)].name == name)
            return i;
    return -1;
}

juce::String PresetManager::findUserFileFor (const juce::String& name) const
{
    // A factory preset hides a user file of the same name, and the folders are not listed at all
    // in that case.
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
    current.set (name, factoryIndex, factoryIndex < 0 ? userFile : juce::String());
    if (modified)
        current.markModified();
}

std::vector<PresetEntry> PresetManager::getAllPresets() const
{
    std::vector<PresetEntry> entries;
    for (int i = 0; i < getNumFactoryPresets(); ++i)
        entries.push_back ({ factoryPresets[size_t (i)].name, i, {}, PresetEntry::kFactoryGroup });

    // Files follow the factory presets, so a factory preset's position equals its index: with 3
    // factory presets and 2 files, the files sit at 3 and 4. Stepping walks this order.
    auto files = library.listFiles();
    entries.insert (entries.end(), std::make_move_iterator (files.begin()), std::make_move_iterator (files.end()));
    return entries;
}

juce::String PresetManager::savePreset (const juce::String& typedName)
{
    const auto name = PresetLibrary::sanitiseName (typedName);
    // A name can be empty only after cleaning: "..." loses its leading dots and nothing is left.
    if (name.isEmpty())
        return "Please give the preset a name.";

    const auto folder = library.getOwnFolder();
    if (folder == juce::File() || folder.createDirectory().failed())
        return "Couldn't create " + folder.getFullPathName();

    const auto file = folder.getChildFile (name + presetFileExtension);
    // getChildFile resolves path syntax in its argument, so this confirms that the result is still
    // directly inside our folder.
    if (file.getParentDirectory() != folder)
        return saveFailedMessage (file);
    return writePresetFile (name, file);
}

juce::String PresetManager::savePresetInPlace()
{
    // The loaded file itself, whatever it has been renamed to since: the
    // file its preset name would give may be another preset altogether.
    // Name and file come from one look at the current preset.
    const auto preset = getCurrentUserPreset();
    // Also empty when the current preset is a factory one or a sibling's file, so a save in place
    // never writes into a sibling's folder.
    if (preset.file.isEmpty())
        return "Couldn't save " + preset.name + ". Its preset file is no longer in the presets folder.";
    return writePresetFile (preset.name, juce::File (preset.file));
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

    // Reached only after the file is written, so a failed save leaves the current preset as it
    // was.
    current.set (name, -1, file.getFullPathName());
    notifyPresetChanged();
    return {};
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    auto document = PresetDocument::read (file);
    if (! document.has_value())
        return false;

    // The file is already read and parsed here, so the lock covers only the change of values. The
    // product named in the document, not the folder it lies in, decides between a full restore, a
    // sibling's values and a refusal that changes nothing.
    const juce::ScopedLock restoring (restoreLock);
    if (document->product == productName)
        recall.restoreOwnState (std::move (*document->state));
    else if (document->product.isNotEmpty() && siblingProducts.contains (document->product))
        recall.applySiblingValues (*document->state);
    else
        return false;

    current.set (document->name, -1, file.getFullPathName());
    return true;
}

juce::String PresetManager::deletePresetFile (const PresetEntry& entry)
{
    const auto deleteFailed = "Couldn't delete " + entry.file + ". The folder may be read-only.";
    if (entry.isFactory() || ! juce::File::isAbsolutePath (entry.file))
        return deleteFailed;

    const juce::File file (entry.file);
    // deleteFile can remove an empty folder too, so a folder bearing a preset's name is refused
    // beforehand.
    if (! library.isInsideOwnFolder (file) || file.isDirectory())
        return deleteFailed;

    const auto wasCurrent = current.matches (entry);
    // A file that is already gone counts as deleted, so a stale entry can still be cleared from
    // the current preset.
    if (file.existsAsFile() && ! file.deleteFile())
        return deleteFailed;

    if (wasCurrent)
        current.clear();
    notifyPresetChanged();
    return {};
}

// Calling an empty std::function throws, hence the test. The callers here hold no restoreLock
// while the callback runs.
void PresetManager::notifyPresetChanged()
{
    if (onPresetChanged)
        onPresetChanged();
}

juce::String PresetManager::getCurrentUserPresetFile() const
{
    return getCurrentUserPreset().file;
}

PresetEntry PresetManager::getCurrentUserPreset() const
{
    const auto snapshot = current.getSnapshot();
    PresetEntry entry { snapshot.name, -1, snapshot.file, PresetEntry::kUserGroup };

    // The file system is asked outside the lock, so a slow disk never holds
    // up a host thread that wants the current preset.
    if (snapshot.factoryIndex != -1 || ! juce::File::isAbsolutePath (entry.file))
        entry.file = {};
    else if (const juce::File presetFile (entry.file);
             ! library.isInsideOwnFolder (presetFile) || ! presetFile.existsAsFile())
        entry.file = {};
    return entry;
}

void PresetManager::stepPreset (int direction)
{
    const auto entries = getAllPresets();
    const auto n = int (entries.size());
    if (n == 0 || (direction != 1 && direction != -1))
        return;

    int position = -1;
    for (int i = 0; i < n; ++i)
        if (current.matches (entries[size_t (i)]))
            position = i;

    // Adding n keeps the remainder from going negative: with 5 entries, stepping back from 0 gives
    // (0 - 1 + 5) % 5 = 4. Without a match, stepping starts at the first entry going forward and
    // at the last going back.
    auto candidate = position >= 0 ? (position + direction + n) % n : (direction < 0 ? n - 1 : 0);
    // A file that fails to load is passed over. The count ends the loop after one full round,
    // whose last candidate is the current entry itself if there was a match.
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
