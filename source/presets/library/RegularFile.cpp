/*
 * The constructor does all the checking and sets the descriptor and size together as its last
 * step, so every early return leaves them at -1 and 0 and the object reads as not open. readAt and
 * the destructor test that same descriptor, which the object owns until it is destroyed.
 */
#include "presets/library/RegularFile.h"

#include "presets/library/PresetFolderReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larchmere::presets
{
namespace
{
bool sameFile (const struct stat& a, const struct stat& b) noexcept
{
    // An inode number is unique only within its device, so both must match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
} // namespace

RegularFile::RegularFile (const juce::File& file)
{
    const auto path = PresetFolderReader::findRawPath (file);
    if (path.empty())
        return;

    // Asked before opening, because opening some devices does something even
    // when it does not block (a terminal or a tape drive, say).
    struct stat named
    {
    };
    if (::stat (path.c_str(), &named) != 0 || ! S_ISREG (named.st_mode))
        return;

    // O_NONBLOCK matters if a FIFO took the name after the stat above: the open returns at once
    // and fstat then rejects it.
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
        // A signal can interrupt the read before any byte arrives, which is no error, so only
        // EINTR repeats it. A short count is returned as it is.
        const auto count = ::pread (descriptor, destination, numBytes, off_t (offset));
        if (count >= 0 || errno != EINTR)
            return juce::int64 (count);
    }
}
} // namespace larchmere::presets
