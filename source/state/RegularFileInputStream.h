#pragma once

// An input stream over a file opened by RegularFile, so that a reader that
// checks a file's contents before handing it on (the renderer's audio-file
// gate) reads the very file it checked, at the size it had when opened.

#include "state/RegularFile.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace larchmere
{
class RegularFileInputStream : public juce::InputStream
{
public:
    explicit RegularFileInputStream (std::unique_ptr<RegularFile> openedFile) noexcept : file (std::move (openedFile))
    {
    }

    juce::int64 getTotalLength() override { return file->getSize(); }
    bool isExhausted() override { return position >= file->getSize(); }
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<RegularFile> file;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
};
} // namespace larchmere
