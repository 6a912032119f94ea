#include "presets/library/PresetLibrary.h"

#include "state/CompanyFolder.h"
#include "state/FolderListing.h"
#include "state/UntrustedText.h"

#include <algorithm>
#include <string>

namespace larchmere::presets
{
namespace
{
constexpr const char* kPresetsFolder = "Presets";
constexpr const char* kProductPrefix = "Larchmere ";

// A typed or pasted name is cut to this many bytes before any other work:
// room for the spaces and control characters that are removed, and a bound
// on the framework's string routines, which grow a string a few bytes at a
// time.
constexpr size_t kMaxTypedNameBytes = 4 * PresetLibrary::kMaxNameBytes;

// Control characters are all ASCII, so dropping their bytes leaves every
// multi-byte sequence whole.
juce::String removeControlCharacters (const juce::String& text)
{
    std::string kept;
    for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
        if (static_cast<unsigned char> (*p) >= 0x20 && *p != 0x7f)
            kept += *p;
    return textFromUntrustedBytes (kept);
}
} // namespace

PresetLibrary::PresetLibrary (const juce::String& product,
                              const juce::StringArray& siblings,
                              const juce::File& presetsRoot)
    : productName (product), siblingProducts (siblings), root (presetsRoot)
{
}

juce::File PresetLibrary::defaultRoot()
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (appData == juce::File())
        return {};
    return appData.getChildFile (companyFolderName).getChildFile (kPresetsFolder);
}

juce::File PresetLibrary::getFolder (const juce::String& product) const
{
    if (root == juce::File())
        return {};
    const auto shortName = product.startsWith (kProductPrefix)
                               ? product.fromFirstOccurrenceOf (kProductPrefix, false, false)
                               : juce::String();
    return root.getChildFile (shortName.isNotEmpty() ? shortName : product);
}

juce::String PresetLibrary::nameFromFile (const juce::File& file)
{
    // A name that starts with its only dot (an empty stem) is kept whole.
    const auto fileName = file.getFileName();
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot > 0 ? fileName.substring (0, dot) : fileName;
}

void PresetLibrary::appendFolderEntries (std::vector<PresetEntry>& entries,
                                         const juce::File& folder,
                                         const juce::String& group) const
{
    if (folder == juce::File() || ! folder.isDirectory())
        return;

    juce::Array<juce::File> files;
    for (const auto& entry : FolderListing::listRegularFiles (folder, kFileExtension))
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
        entries.push_back ({ nameFromFile (file), -1, file.getFullPathName(), group });
}

std::vector<PresetEntry> PresetLibrary::listFiles() const
{
    std::vector<PresetEntry> entries;
    appendFolderEntries (entries, getOwnFolder(), PresetEntry::kUserGroup);
    for (const auto& sibling : siblingProducts)
        appendFolderEntries (entries, getFolder (sibling), sibling);
    return entries;
}

juce::String PresetLibrary::findFileNamed (const juce::String& name) const
{
    for (const auto& entry : listFiles())
        if (entry.name == name)
            return entry.file;
    return {};
}

bool PresetLibrary::isInsideOwnFolder (const juce::File& file) const
{
    const auto folder = getOwnFolder();
    if (folder == juce::File() || ! file.isAChildOf (folder))
        return false;

    // A linked folder inside ours could lead anywhere on the disk.
    for (auto parent = file.getParentDirectory(); parent != folder; parent = parent.getParentDirectory())
        if (parent.isSymbolicLink())
            return false;
    return true;
}

juce::File PresetLibrary::fileForName (const juce::String& typedName) const
{
    const auto stem = sanitiseName (typedName);
    const auto folder = getOwnFolder();
    if (stem.isEmpty() || folder == juce::File())
        return {};
    return folder.getChildFile (stem + kFileExtension);
}

juce::String PresetLibrary::sanitiseName (const juce::String& typedName)
{
    // A typed name can hold bytes that are not UTF-8 (pasted, or sent by a
    // host's key events); the framework's trimming and character counting
    // assume it does not.
    const auto bounded = withAtMostBytes (withWellFormedUtf8 (typedName), kMaxTypedNameBytes);
    auto name = juce::File::createLegalFileName (removeControlCharacters (bounded.trim()));
    name = name.trimCharactersAtStart (". ").trim();
    return withAtMostBytes (name, kMaxNameBytes).trimEnd();
}
} // namespace larchmere::presets
