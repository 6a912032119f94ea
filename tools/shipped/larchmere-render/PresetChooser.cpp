/*
 * Finds the preset a command-line choice refers to and loads it, or returns the message to print.
 * The forms are tried in a fixed order: a path, a factory index, a factory name, a file in the
 * working directory, then a preset from the manager's full list. The first form that fits decides,
 * even if it then fails, so a bad path or index never falls through to a name search. Each file,
 * however found, goes through applyFile().
 */
#include "PresetChooser.h"

#include "TextNumbers.h"
#include "WorkingDirectory.h"

#include "state/RegularFile.h"

#include <cmath>

namespace
{
// Judges the spelling alone, not whether the file exists, so a mistyped path is reported as not
// found instead of as an unknown preset name.
bool looksLikePath (const juce::String& choice)
{
    return choice.endsWithIgnoreCase (PresetChooser::kPresetFileExtension) || choice.containsChar ('/') ||
           choice.containsChar ('\\');
}

// Two passes let an exact match win over an earlier one that differs in letter case: with "Dub" at
// 0 and "dub" at 3, asking for "dub" gives 3. Returns -1 when neither pass matches.
int findFactoryPreset (const larchmere::presets::PresetManager& manager, const juce::String& name)
{
    const auto& presets = manager.getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return int (i);
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name.equalsIgnoreCase (name))
            return int (i);
    return -1;
}

// The user's own presets and the sibling products' ones, as the preset bar lists them.
juce::File findPresetFile (const larchmere::presets::PresetManager& manager, const juce::String& name)
{
    const auto presets = manager.getAllPresets();
    for (const auto exact : { true, false })
        for (const auto& entry : presets)
            if (entry.factoryIndex < 0 && (exact ? entry.name == name : entry.name.equalsIgnoreCase (name)))
                return juce::File (entry.file);
    return {};
}
} // namespace

juce::String PresetChooser::apply (larchmere::presets::PresetManager& manager, const juce::String& choice)
{
    if (looksLikePath (choice))
    {
        const auto resolved = WorkingDirectory::resolve (choice);
        return resolved.error.isNotEmpty() ? resolved.error : applyFile (manager, resolved.file);
    }

    if (textnumbers::parseNumber (choice))
    {
        // With 12 factory presets `last` is 11, so "11" loads the final one, while "12" and "3.5"
        // are refused as out of range.
        const auto number = textnumbers::parseWholeNumber (choice);
        const auto last = manager.getNumFactoryPresets() - 1;
        if (! number || *number < 0 || *number > last)
            return "Preset index " + choice + " is out of range: use 0 to " + juce::String (last) +
                   " (see --list-presets).";
        manager.applyFactory (int (*number));
        return {};
    }

    if (const auto index = findFactoryPreset (manager, choice); index >= 0)
    {
        manager.applyFactory (index);
        return {};
    }

    // A bare name may be a file in the working directory, when there is one.
    if (const auto cwd = WorkingDirectory::get(); cwd != juce::File())
        if (const auto file = cwd.getChildFile (choice); file.existsAsFile())
            return applyFile (manager, file);

    // Tried last, so a factory preset or a file in the working directory hides a listed preset of
    // the same name.
    if (const auto file = findPresetFile (manager, choice); file != juce::File())
        return applyFile (manager, file);

    return unknownPresetMessage (manager, choice);
}

juce::String PresetChooser::applyFile (larchmere::presets::PresetManager& manager, const juce::File& file)
{
    // A FIFO or a device under a preset's name would otherwise leave the
    // tool waiting for good; the manager refuses them too, but the user
    // deserves to be told why.
    const auto kind = larchmere::RegularFile::kindOf (file);
    // These checks run before the load because the manager's plain failure would not tell the user
    // which of the causes applied.
    if (kind == larchmere::RegularFile::Kind::missing)
        return "Preset file not found: " + file.getFullPathName();
    if (kind == larchmere::RegularFile::Kind::other)
        return "Not a preset file: " + file.getFullPathName() + " is not a regular file.";
    if (file.exists() && ! file.hasReadAccess())
        return "Couldn't read the preset file " + file.getFullPathName();
    if (! manager.loadPresetFile (file))
        return "Couldn't load the preset file " + file.getFullPathName() + ": it is damaged or not a " +
               manager.getProductName() + " preset.";
    return {};
}

// Lists only the factory names; the user's own presets are not mentioned, though apply() accepts
// them.
juce::String PresetChooser::unknownPresetMessage (const larchmere::presets::PresetManager& manager,
                                                  const juce::String& choice)
{
    juce::StringArray names;
    for (const auto& preset : manager.getFactoryPresets())
        names.add (preset.name);
    return "Unknown preset \"" + choice + "\". Factory presets: " + names.joinIntoString (", ") +
           "; or give the path of a " + kPresetFileExtension + " file.";
}
