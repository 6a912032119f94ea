#include "core/state/XmlFileWriter.h"

#include "core/state/ExclusiveTemporaryFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace larchmere
{
namespace
{
// Hidden, so a file browser does not show a save in progress, and not ending
// in the preset extension, so the preset list never shows it either.
constexpr const char* kTemporaryPrefix = ".larchmere-saving-";

// A full disk or a file-size limit can end a write part-way, so every byte
// is accounted for and the size of the file is checked before the rename
// (closing the temporary file flushes it to disk).
bool writeWhole (int descriptor, const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    size_t written = 0;
    while (written < bytes.getSize())
    {
        const auto count = ::write (descriptor, data + written, bytes.getSize() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += size_t (count);
    }

    struct stat status
    {
    };
    return fstat (descriptor, &status) == 0 && status.st_size == off_t (bytes.getSize());
}
} // namespace

bool XmlFileWriter::write (const juce::XmlElement& document, const juce::File& target)
{
    juce::MemoryOutputStream text;
    document.writeTo (text);

    ExclusiveTemporaryFile temporary (target.getParentDirectory(), kTemporaryPrefix);
    if (! temporary.isOpen())
        return false;

    const auto written = writeWhole (temporary.getDescriptor(), text.getMemoryBlock());
    return temporary.close() && written && temporary.renameOver (target);
}
} // namespace larchmere
