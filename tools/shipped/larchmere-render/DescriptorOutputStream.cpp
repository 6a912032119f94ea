/*
 * Passes writes and seeks straight to the descriptor, unbuffered, and remembers any failure for
 * good.
 */
#include "DescriptorOutputStream.h"

#include <cerrno>
#include <unistd.h>

bool DescriptorOutputStream::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);
    size_t written = 0;
    while (written < numBytes)
    {
        const auto count = ::write (descriptor, bytes + written, numBytes - written);
        // A signal arrived before any byte was written, so the same range is tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            failed = true;
            return false;
        }
        // A write may be partial: 1000 taken of 4096 leaves 3096 for the next round.
        written += size_t (count);
    }
    position += juce::int64 (numBytes);
    return true;
}

bool DescriptorOutputStream::setPosition (juce::int64 newPosition)
{
    if (lseek (descriptor, off_t (newPosition), SEEK_SET) < 0)
    {
        failed = true;
        return false;
    }
    position = newPosition;
    return true;
}
