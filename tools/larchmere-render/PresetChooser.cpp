/*
 * Turns a preset choice given as text into a factory preset or a preset file and applies it to the
 * manager. The choice is tried as a path, then a number, then a factory name, then a file in the
 * working directory. The first form that fits decides the outcome, even when that is an error. An
 * empty string means success; anything else is the message to show.
 */
#include "PresetChooser.h"

#include "TextNumbers.h"

#include <cmath>
#include <type_traits>

namespace
{
// Preset files are read by the preset manager; builds whose manager cannot
// read them yet report that instead of failing to compile.
template <typename Manager, typename = void> struct CanLoadPresetFiles : std::false_type
{
};

template <typename Manager>
struct CanLoadPresetFiles<Manager,
                          std::void_t<decltype (std::declval<Manager&>().loadPresetFile (std::declval<juce::File>()))>>
    : std::true_type
{
};

template <typename Manager> bool loadPresetFile (Manager& manager, const juce::File& file)
{
    // The condition depends on the template parameter, so the branch not taken is never
    // instantiated and a Manager without loadPresetFile still compiles.
    if constexpr (CanLoadPresetFiles<Manager>::value)
        return manager.loadPresetFile (file);
    else
        return juce::ignoreUnused (manager, file), false;
}

bool looksLikePath (const juce::String& choice)
{
    return choice.endsWithIgnoreCase (PresetChooser::kPresetFileExtension) || choice.containsChar ('/') ||
           choice.containsChar ('\\');
}

int findFactoryPreset (const larchmere::presets::PresetManager& manager, const juce::String& name)
{
    const auto& presets = manager.getFactoryPresets();
    // A full exact pass runs first, so of two names that differ only in case the one typed exactly
    // wins, whatever its position.
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return int (i);
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name.equalsIgnoreCase (name))
            return int (i);
    return -1;
}
} // namespace

juce::String PresetChooser::apply (larchmere::presets::PresetManager& manager, const juce::String& choice)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // getChildFile keeps an absolute path as it is and resolves a relative one against the working
    // directory.
    if (looksLikePath (choice))
        return applyFile (manager, cwd.getChildFile (choice));

    // Text that parses as a number is settled here and never reaches the name look-up, so a file
    // called 7 has to be given as ./7.
    if (textnumbers::parseNumber (choice))
    {
        const auto number = textnumbers::parseWholeNumber (choice);
        const auto last = manager.getNumFactoryPresets() - 1;
        if (!number || *number < 0 || *number > last)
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

    // Factory names were tried first, so they win over a file of the same name in the working
    // directory.
    if (const auto file = cwd.getChildFile (choice); file.existsAsFile())
        return applyFile (manager, file);

    return unknownPresetMessage (manager, choice);
}

juce::String PresetChooser::applyFile (larchmere::presets::PresetManager& manager, const juce::File& file)
{
    if (!file.existsAsFile())
        return "Preset file not found: " + file.getFullPathName();
    if (!file.hasReadAccess())
        return "Couldn't read the preset file " + file.getFullPathName();
    if (!loadPresetFile (manager, file))
        return "Couldn't load the preset file " + file.getFullPathName() + ": it is damaged or not a " +
               manager.getProductName() + " preset.";
    return {};
}

juce::String PresetChooser::unknownPresetMessage (const larchmere::presets::PresetManager& manager,
                                                  const juce::String& choice)
{
    juce::StringArray names;
    for (const auto& preset : manager.getFactoryPresets())
        names.add (preset.name);
    return "Unknown preset \"" + choice + "\". Factory presets: " + names.joinIntoString (", ") +
           "; or give the path of a " + kPresetFileExtension + " file.";
}
