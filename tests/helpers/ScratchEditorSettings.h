#pragma once

// Points the editor's settings file at a fresh scratch folder for as long as
// it lives, so no test reads or writes the user's real settings.

#include "helpers/ScratchFolder.h"

#include "editor/EditorSettings.h"

namespace larchmere::test
{
class ScratchEditorSettings
{
public:
    ScratchEditorSettings() { EditorSettings::useFile (file()); }

    ~ScratchEditorSettings()
    {
        // Leave the settings pointed at a file that no longer exists rather
        // than at the real one.
        EditorSettings::useFile (file());
    }

    juce::File file() const { return folder.getChildFile ("Settings.xml"); }

    // What a fresh process would read from the file.
    int storedWindowSize() const
    {
        juce::PropertiesFile reader (file(), EditorSettings::fileOptions());
        return reader.getIntValue (EditorSettings::kWindowSizeKey, 0);
    }

    const ScratchFolder scratch { "settings" };
    const juce::File folder = scratch.folder;
};
} // namespace larchmere::test
