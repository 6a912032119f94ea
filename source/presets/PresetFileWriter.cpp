#include "presets/PresetFileWriter.h"

namespace larchmere::presets
{
namespace
{
constexpr const char* kTemporarySuffix = ".saving";

// A full disk or a file-size limit can end a write part-way without an
// error from the stream, so the bytes on disk are counted as well.
bool writeWhole (const juce::MemoryBlock& bytes, const juce::File& file)
{
    juce::FileOutputStream out (file);
    if (out.failedToOpen() || ! out.setPosition (0) || out.truncate().failed())
        return false;
    if (! out.write (bytes.getData(), bytes.getSize()))
        return false;
    out.flush();
    return out.getStatus().wasOk() && out.getPosition() == juce::int64 (bytes.getSize()) &&
           file.getSize() == juce::int64 (bytes.getSize());
}
} // namespace

juce::File PresetFileWriter::temporaryFileFor (const juce::File& target)
{
    return target.getSiblingFile ("." + target.getFileName() + kTemporarySuffix);
}

bool PresetFileWriter::write (const juce::XmlElement& document, const juce::File& target)
{
    juce::MemoryOutputStream text;
    document.writeTo (text);

    const auto temporary = temporaryFileFor (target);
    if (temporary.isDirectory())
        return false;

    const auto written = writeWhole (text.getMemoryBlock(), temporary);
    if (written && temporary.replaceFileIn (target))
        return true;

    temporary.deleteFile();
    return false;
}
} // namespace larchmere::presets
