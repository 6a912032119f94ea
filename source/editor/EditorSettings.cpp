#include "editor/EditorSettings.h"

#include "state/PluginState.h"
#include "state/RegularFile.h"
#include "state/UntrustedText.h"
#include "state/XmlFileWriter.h"

#include <cmath>
#include <limits>

namespace larchmere
{
namespace
{
// The file holds a handful of short entries; anything far larger is not ours.
constexpr size_t kMaxFileBytes = 64 * 1024;

// The framework's PropertiesFile XML format.
constexpr const char* kRootTag = "PROPERTIES";
constexpr const char* kValueTag = "VALUE";
constexpr const char* kNameAttribute = "name";
constexpr const char* kValueAttribute = "val";

// The document in the file, or an empty one when the file is missing, is not
// a regular file or holds anything but a readable settings document.
std::unique_ptr<juce::XmlElement> readValues (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (RegularFile::readWhole (file, kMaxFileBytes, bytes))
        if (auto xml = parseUntrustedXml (textFromUntrustedBytes (bytes)); xml != nullptr && xml->hasTagName (kRootTag))
            return xml;
    return std::make_unique<juce::XmlElement> (kRootTag);
}

// A whole number as the text holds it; 0 for text without one or one out of range.
int readWholeNumber (const juce::String& text)
{
    const auto value = std::trunc (withBoundedExponents (text).getDoubleValue());
    if (! (value >= double (std::numeric_limits<int>::min()) && value <= double (std::numeric_limits<int>::max())))
        return 0;
    return int (value);
}
} // namespace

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

EditorSettings::EditorSettings (const juce::File& settingsFile) : file (settingsFile), values (readValues (file)) {}

EditorSettings::~EditorSettings()
{
    if (instance == this)
        instance = nullptr;
}

juce::XmlElement* EditorSettings::findValue (const char* key) const
{
    for (auto* value : values->getChildWithTagNameIterator (kValueTag))
        if (value->getStringAttribute (kNameAttribute) == key)
            return value;
    return nullptr;
}

int EditorSettings::getWindowSizePercent()
{
    const auto* value = findValue (kWindowSizeKey);
    return value == nullptr ? 0 : readWholeNumber (value->getStringAttribute (kValueAttribute));
}

void EditorSettings::setWindowSizePercent (int percent)
{
    auto* value = findValue (kWindowSizeKey);
    if (value == nullptr)
    {
        value = values->createNewChildElement (kValueTag);
        value->setAttribute (kNameAttribute, kWindowSizeKey);
    }
    value->setAttribute (kValueAttribute, percent);

    // A settings file that cannot be written costs only the remembered size.
    if (file.getParentDirectory().createDirectory())
        XmlFileWriter::write (*values, file);
}

} // namespace larchmere
