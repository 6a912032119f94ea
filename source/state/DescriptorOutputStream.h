#pragma once

// An output stream over a file descriptor someone else owns, so a file that
// was created exclusively can be written through JUCE's writers without
// being opened a second time by name. It never closes the descriptor.
//
// Every byte is accounted for: a write the system cuts short (a full disk, a
// file-size limit) is carried on until it fails, and the outcome goes into a
// record the file's owner keeps, so it is known even after a writer that was
// handed the stream has deleted it.

#include <juce_core/juce_core.h>

namespace larchmere
{
class DescriptorOutputStream : public juce::OutputStream
{
public:
    // What the stream did to the file: whether any write or seek failed, and
    // how far the furthest byte written reaches (the file's size when all
    // went well).
    struct Record
    {
        bool failed = false;
        juce::int64 end = 0;
    };

    DescriptorOutputStream (int fileDescriptor, Record& recordToKeep) noexcept
        : descriptor (fileDescriptor), record (recordToKeep)
    {
    }

    bool hasFailed() const noexcept { return record.failed; }

    bool write (const void* data, size_t numBytes) override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    void flush() override {}

private:
    int descriptor;
    Record& record;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (DescriptorOutputStream)
};
} // namespace larchmere
