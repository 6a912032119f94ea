#pragma once

// An output stream over a file descriptor someone else owns, so a file that
// was created exclusively can be written through JUCE's writers without
// being opened a second time by name. It never closes the descriptor.

#include <juce_core/juce_core.h>

class DescriptorOutputStream : public juce::OutputStream
{
public:
    explicit DescriptorOutputStream (int fileDescriptor) noexcept : descriptor (fileDescriptor) {}

    // True once any write or seek has failed (a full disk, a size limit).
    bool hasFailed() const noexcept { return failed; }

    bool write (const void* data, size_t numBytes) override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    void flush() override {}

private:
    int descriptor;
    juce::int64 position = 0;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE (DescriptorOutputStream)
};
