#include "presets/library/PresetFileReader.h"

#include "presets/library/PresetFolderReader.h"
#include "presets/library/RegularFile.h"

#include <sys/stat.h>

namespace larchmere::presets
{
namespace
{
// Large enough that a preset file of a few kilobytes is read in one call.
constexpr size_t kReadChunkBytes = 16384;

// Reads to the end, refusing rather than cutting a file that has grown past
// the limit since its size was checked.
bool readToEnd (const RegularFile& file, size_t maxBytes, juce::MemoryBlock& bytes)
{
    juce::MemoryBlock result;
    char chunk[kReadChunkBytes];
    for (;;)
    {
        const auto count = file.readAt (juce::int64 (result.getSize()), chunk, sizeof (chunk));
        if (count == 0)
            break;
        if (count < 0)
            return false;
        if (result.getSize() + size_t (count) > maxBytes)
            return false;
        result.append (chunk, size_t (count));
    }
    bytes = std::move (result);
    return true;
}
} // namespace

PresetFileReader::Kind PresetFileReader::kindOf (const juce::File& file)
{
    const auto path = PresetFolderReader::findRawPath (file);
    struct stat status
    {
    };
    if (path.empty() || ::stat (path.c_str(), &status) != 0)
        return Kind::missing;
    return S_ISREG (status.st_mode) ? Kind::regularFile : Kind::other;
}

bool PresetFileReader::read (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes)
{
    const RegularFile opened (file);
    if (! opened.isOpen() || static_cast<unsigned long long> (opened.getSize()) > maxBytes)
        return false;
    return readToEnd (opened, maxBytes, bytes);
}
} // namespace larchmere::presets
