#pragma once

// The per-user settings file the editor keeps outside any host project: at
// present only the window size the user last chose. One object serves the
// whole process, so every open editor reads what another one just wrote.
//
// The file keeps the framework's PropertiesFile XML format, but it is read
// and written here: it sits in a folder users unpack preset packs into, so
// its bytes are outside input like a preset file's. It is read only when it
// is a regular file of sensible size, its text passes the strict UTF-8 gate
// and the XML check before the parser sees it, and it is saved whole through
// an exclusively created temporary file.

#include "state/CompanyFolder.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace larchmere
{
class EditorSettings : private juce::DeletedAtShutdown
{
public:
    static constexpr const char* kWindowSizeKey = "windowSize";
    static constexpr const char* kFolderName = companyFolderName;
    static constexpr const char* kFileName = "Settings";
    static constexpr const char* kFileSuffix = ".xml";
    static constexpr int kSaveDelayMs = 3000;

    // The settings of this process, created on first use and deleted when
    // JUCE shuts down (for a plug-in, when the library goes). Message thread.
    static EditorSettings& getInstance();

    // From now on the settings live in `file` (tests use a scratch folder).
    static void useFile (const juce::File& file);

    // The file's format and place as the framework's PropertiesFile sees
    // them (other platforms take the file's place from here).
    static juce::PropertiesFile::Options fileOptions();

    // "Settings.xml" in "Larchmere DSP" in the per-user application-data
    // folder, beside the presets folder.
    static juce::File defaultFile();

    // The stored percentage, 0 when nothing (or nothing readable) is stored.
    int getWindowSizePercent();

    // Stores the percentage and writes the file straight away.
    void setWindowSizePercent (int percent);

    juce::File getFile() const { return file; }

    ~EditorSettings() override;

private:
    explicit EditorSettings (const juce::File& settingsFile);

    juce::XmlElement* findValue (const char* key) const;

    static EditorSettings* instance;
    juce::File file;
    // The whole document, so a save keeps entries this version does not know.
    std::unique_ptr<juce::XmlElement> values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSettings)
};

} // namespace larchmere
