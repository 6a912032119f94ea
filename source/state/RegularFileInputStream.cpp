/*
 * Serves sequential reads through positioned ones, keeping its own offset within the size recorded
 * at opening.
 */
#include "state/RegularFileInputStream.h"

namespace larchmere
{
int RegularFileInputStream::read (void* destination, int maxBytes)
{
    const auto wanted = juce::jmin (juce::int64 (juce::jmax (0, maxBytes)), file->getSize() - position);
    auto* bytes = static_cast<char*> (destination);
    juce::int64 done = 0;
    while (done < wanted)
    {
        const auto count = file->readAt (position + done, bytes + done, size_t (wanted - done));
        // A file shortened since opening, or an error, ends here with a short count.
        if (count <= 0)
            break;
        done += count;
    }
    position += done;
    return int (done);
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    // With 100 bytes, 150 becomes 100, so the next read wants 0.
    position = juce::jlimit (juce::int64 (0), file->getSize(), newPosition);
    return true;
}
} // namespace larchmere
