/*
 * Presents a header in memory and a range of the source as one continuous stream, with positions
 * counted from the header's first byte. read() serves the header part first and takes the rest
 * from the source, so one call may cross the join. The source is owned and repositioned before
 * each read from it, so its earlier position does not matter.
 */
#include "SplicedInputStream.h"

#include <cstring>

SplicedInputStream::SplicedInputStream (std::unique_ptr<juce::InputStream> sourceStream,
                                        juce::MemoryBlock headerBytes,
                                        juce::int64 start,
                                        juce::int64 length)
    : source (std::move (sourceStream)), header (std::move (headerBytes)), rangeStart (start), rangeLength (length)
{
}

juce::int64 SplicedInputStream::getTotalLength()
{
    return juce::int64 (header.getSize()) + rangeLength;
}

int SplicedInputStream::read (void* destination, int maxBytes)
{
    auto* bytes = static_cast<char*> (destination);
    // Trimmed to what is left, so reading at the end returns 0 without counting as short.
    const auto wanted = juce::jmin (juce::int64 (juce::jmax (0, maxBytes)), getTotalLength() - position);
    const auto headerSize = juce::int64 (header.getSize());
    juce::int64 done = 0;

    if (position < headerSize)
    {
        done = juce::jmin (wanted, headerSize - position);
        std::memcpy (bytes, static_cast<const char*> (header.getData()) + position, size_t (done));
    }
    if (done < wanted)
    {
        const auto want = wanted - done;
        // With a 44-byte header and rangeStart 100, reading 10 bytes at position 40 copies 4 from
        // the header, then 6 from source offset 100.
        const auto got = source->setPosition (rangeStart + position + done - headerSize)
                             ? juce::jmax (0, source->read (bytes + done, int (want)))
                             : 0;
        fellShort = fellShort || got < want;
        done += got;
    }
    position += done;
    return int (done);
}

bool SplicedInputStream::setPosition (juce::int64 newPosition)
{
    position = juce::jlimit (juce::int64 (0), getTotalLength(), newPosition);
    return true;
}
