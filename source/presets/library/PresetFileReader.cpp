#include "presets/library/PresetFileReader.h"

#include "presets/library/PresetFolderReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larchmere::presets
{
namespace
{
// Large enough that a preset file of a few kilobytes is read in one call.
constexpr size_t kReadChunkBytes = 16384;

class ScopedDescriptor
{
public:
    explicit ScopedDescriptor (int fd) noexcept : descriptor (fd) {}
    ~ScopedDescriptor()
    {
        if (descriptor >= 0)
            close (descriptor);
    }
    int get() const noexcept { return descriptor; }

private:
    const int descriptor;
    JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
};

bool sameFile (const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Reads to the end, refusing rather than cutting a file that has grown past
// the limit since its size was checked.
bool readToEnd (int descriptor, size_t maxBytes, juce::MemoryBlock& bytes)
{
    juce::MemoryBlock result;
    char chunk[kReadChunkBytes];
    for (;;)
    {
        const auto count = ::read (descriptor, chunk, sizeof (chunk));
        if (count == 0)
            break;
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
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
    const auto path = PresetFolderReader::findRawPath (file);
    if (path.empty())
        return false;

    // Asked before opening, because opening some devices does something even
    // when it does not block (a terminal or a tape drive, say).
    struct stat named
    {
    };
    if (::stat (path.c_str(), &named) != 0 || ! S_ISREG (named.st_mode))
        return false;

    const ScopedDescriptor descriptor (::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (descriptor.get() < 0)
        return false;

    // The name may have been pointed elsewhere between the two calls; what
    // counts is the file actually opened.
    struct stat opened
    {
    };
    if (::fstat (descriptor.get(), &opened) != 0 || ! S_ISREG (opened.st_mode) || ! sameFile (named, opened) ||
        opened.st_size < 0 || static_cast<unsigned long long> (opened.st_size) > maxBytes)
        return false;

    return readToEnd (descriptor.get(), maxBytes, bytes);
}
} // namespace larchmere::presets
