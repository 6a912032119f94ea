/*
 * Passes writes and seeks straight to the descriptor, unbuffered, and while they succeed keeps
 * position equal to the descriptor's own file offset.
 */
#include "state/DescriptorOutputStream.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace larchmere
{
bool DescriptorOutputStream::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);
    size_t written = 0;
    while (written < numBytes)
    {
        const auto count = ::write (descriptor, bytes + written, numBytes - written);
        if (count < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (count <= 0)
        {
            record.failed = true;
            return false;
        }
        written += size_t (count);
    }
    position += juce::int64 (numBytes);
    // Rewriting earlier bytes must not lower the end: after 1000 bytes, a seek to 0 and 44 more
    // leave it at 1000.
    record.end = std::max (record.end, position);
    return true;
}

bool DescriptorOutputStream::setPosition (juce::int64 newPosition)
{
    if (lseek (descriptor, off_t (newPosition), SEEK_SET) < 0)
    {
        record.failed = true;
        return false;
    }
    position = newPosition;
    return true;
}
} // namespace larchmere
