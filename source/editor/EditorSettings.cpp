#include "editor/EditorSettings.h"

namespace larchmere
{
EditorSettings* EditorSettings::instance = nullptr;

EditorSettings& EditorSettings::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (instance == nullptr)
        instance = new EditorSettings (defaultFile());
    return *instance;
}

void EditorSettings::useFile (const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD
    delete instance;
    instance = new EditorSettings (file);
}

juce::PropertiesFile::Options EditorSettings::fileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = kFileName;
    options.filenameSuffix = kFileSuffix;
    options.folderName = kFolderName;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = kSaveDelayMs;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File EditorSettings::defaultFile()
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE's own rule would put the folder straight into the home folder;
    // keep it with the presets in the application-data folder instead.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (kFolderName)
        .getChildFile (juce::String (kFileName) + kFileSuffix);
#else
    return fileOptions().getDefaultFile();
#endif
}

EditorSettings::EditorSettings (const juce::File& file)
    : properties (std::make_unique<juce::PropertiesFile> (file, fileOptions()))
{
}

EditorSettings::~EditorSettings()
{
    if (instance == this)
        instance = nullptr;
}

int EditorSettings::getWindowSizePercent()
{
    return properties->getIntValue (kWindowSizeKey, 0);
}

void EditorSettings::setWindowSizePercent (int percent)
{
    properties->setValue (kWindowSizeKey, percent);
    properties->saveIfNeeded();
}

} // namespace larchmere
