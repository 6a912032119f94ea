#include "state/FolderListing.h"

#include "state/UntrustedText.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace larchmere
{
namespace
{
// What the text gate puts in place of each byte that is not UTF-8.
constexpr juce::juce_wchar kReplacementCharacter = 0xfffd;

struct DirectoryCloser
{
    void operator() (DIR* directory) const noexcept { closedir (directory); }
};

bool endsWith (const std::string& name, const std::string& ending)
{
    return name.size() >= ending.size() && name.compare (name.size() - ending.size(), ending.size(), ending) == 0;
}

// Asks for the type without opening the entry, following a symbolic link to
// what it names: stat never opens a device or waits on a FIFO.
bool isRegularFileAt (int directoryDescriptor, const char* name)
{
    struct stat status
    {
    };
    return fstatat (directoryDescriptor, name, &status, 0) == 0 && S_ISREG (status.st_mode);
}
} // namespace

std::vector<FolderListing::Entry> FolderListing::listRegularFiles (const juce::File& folder,
                                                                   const std::string& extension)
{
    std::vector<Entry> entries;
    if (folder == juce::File())
        return entries;

    const std::unique_ptr<DIR, DirectoryCloser> directory (opendir (folder.getFullPathName().toRawUTF8()));
    if (directory == nullptr)
        return entries;

    const auto descriptor = dirfd (directory.get());
    while (const auto* item = readdir (directory.get()))
    {
        std::string rawName (item->d_name);
        if (! endsWith (rawName, extension) || ! isRegularFileAt (descriptor, item->d_name))
            continue;
        auto name = textFromUntrustedBytes (rawName);
        entries.push_back ({ std::move (rawName), std::move (name) });
    }
    return entries;
}

std::string FolderListing::findRawPath (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (! path.containsChar (kReplacementCharacter))
        return path.toStdString();

    const auto folder = file.getParentDirectory();
    const auto name = file.getFileName();
    std::string found;
    for (const auto& entry : listRegularFiles (folder, {}))
    {
        if (entry.name != name)
            continue;
        if (! found.empty())
            return {}; // two files read as this name: opening either could be the wrong one
        found = entry.rawName;
    }
    return found.empty() ? std::string() : folder.getFullPathName().toStdString() + "/" + found;
}
} // namespace larchmere
