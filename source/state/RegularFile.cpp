#include "state/RegularFile.h"

#include "state/FolderListing.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larchmere
{
namespace
{
// Large enough that a preset file of a few kilobytes is read in one call.
constexpr size_t kReadChunkBytes = 16384;

bool sameFile (const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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

RegularFile::Kind RegularFile::kindOf (const juce::File& file)
{
    const auto path = FolderListing::findRawPath (file);
    struct stat status
    {
    };
    if (path.empty() || ::stat (path.c_str(), &status) != 0)
        return Kind::missing;
    return S_ISREG (status.st_mode) ? Kind::regularFile : Kind::other;
}

bool RegularFile::readWhole (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes)
{
    const RegularFile opened (file);
    if (! opened.isOpen() || static_cast<unsigned long long> (opened.getSize()) > maxBytes)
        return false;
    return readToEnd (opened, maxBytes, bytes);
}

RegularFile::RegularFile (const juce::File& file)
{
    const auto path = FolderListing::findRawPath (file);
    if (path.empty())
        return;

    // Asked before opening, because opening some devices does something even
    // when it does not block (a terminal or a tape drive, say).
    struct stat named
    {
    };
    if (::stat (path.c_str(), &named) != 0 || ! S_ISREG (named.st_mode))
        return;

    const auto opened = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0)
        return;

    struct stat status
    {
    };
    if (::fstat (opened, &status) != 0 || ! S_ISREG (status.st_mode) || ! sameFile (named, status) ||
        status.st_size < 0)
    {
        ::close (opened);
        return;
    }
    descriptor = opened;
    size = juce::int64 (status.st_size);
}

RegularFile::~RegularFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

juce::int64 RegularFile::readAt (juce::int64 offset, void* destination, size_t numBytes) const
{
    if (descriptor < 0 || offset < 0)
        return -1;
    for (;;)
    {
        const auto count = ::pread (descriptor, destination, numBytes, off_t (offset));
        if (count >= 0 || errno != EINTR)
            return juce::int64 (count);
    }
}
} // namespace larchmere
