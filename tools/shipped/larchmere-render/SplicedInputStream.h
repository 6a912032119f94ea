#pragma once

// What the framework's audio readers are given instead of the file itself: a
// header made in memory followed by a byte range of the file, the samples.
// The readers fill any bytes a read does not deliver with zeros and carry on,
// so this stream remembers a read that fell short of the range it promised
// (a file cut shorter while it is being read), for the caller to report.

#include <juce_core/juce_core.h>

#include <memory>

class SplicedInputStream : public juce::InputStream
{
public:
    SplicedInputStream (std::unique_ptr<juce::InputStream> source,
                        juce::MemoryBlock header,
                        juce::int64 rangeStart,
                        juce::int64 rangeLength);

    juce::int64 getTotalLength() override;
    bool isExhausted() override { return position >= getTotalLength(); }
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

    // True once the source delivered less than the range promised.
    bool hasFallenShort() const noexcept { return fellShort; }

private:
    std::unique_ptr<juce::InputStream> source;
    juce::MemoryBlock header;
    juce::int64 rangeStart, rangeLength;
    juce::int64 position = 0;
    bool fellShort = false;

    JUCE_DECLARE_NON_COPYABLE (SplicedInputStream)
};
