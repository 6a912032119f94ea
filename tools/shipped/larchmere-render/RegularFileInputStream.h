#pragma once

// An input stream over a file opened by RegularFile, so that the audio-file
// gate reads the very file it checked, at the size it had when opened.

#include "presets/library/RegularFile.h"

#include <juce_core/juce_core.h>

#include <memory>

class RegularFileInputStream : public juce::InputStream
{
public:
    explicit RegularFileInputStream (std::unique_ptr<larchmere::presets::RegularFile> openedFile) noexcept
        : file (std::move (openedFile))
    {
    }

    juce::int64 getTotalLength() override { return file->getSize(); }
    bool isExhausted() override { return position >= file->getSize(); }
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<larchmere::presets::RegularFile> file;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
};
