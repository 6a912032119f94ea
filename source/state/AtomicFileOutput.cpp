#include "state/AtomicFileOutput.h"

#include <cerrno>
#include <sys/stat.h>

namespace larchmere
{
AtomicFileOutput::AtomicFileOutput (const juce::File& targetFile, const juce::String& temporaryPrefix)
    : target (targetFile), prefix (temporaryPrefix)
{
}

// The stream goes first: it writes to the temporary file's descriptor.
AtomicFileOutput::~AtomicFileOutput()
{
    stream.reset();
    temporary.reset();
}

bool AtomicFileOutput::open()
{
    // Next to the target, so the final rename stays within one file system.
    temporary = std::make_unique<ExclusiveTemporaryFile> (target.getParentDirectory(), prefix);
    if (! temporary->isOpen())
    {
        temporary.reset();
        return false;
    }
    stream = std::make_unique<DescriptorOutputStream> (temporary->getDescriptor(), record);
    return true;
}

// A full disk or a file-size limit can end a write part-way: besides every
// write having succeeded, the file's size must reach the furthest byte
// written.
bool AtomicFileOutput::isWholeOnDisk() const
{
    struct stat status
    {
    };
    return ! record.failed && fstat (temporary->getDescriptor(), &status) == 0 && status.st_size == off_t (record.end);
}

AtomicFileOutput::Outcome AtomicFileOutput::commit (bool replaceExisting)
{
    if (temporary == nullptr)
        return Outcome::notOpened;

    stream.reset();
    const auto whole = isWholeOnDisk();
    // Closing flushes the file to disk, which can fail on its own.
    if (! temporary->close() || ! whole)
        return Outcome::incomplete;

    if (! replaceExisting && target.exists())
        return Outcome::targetExists;

    // A rename within one folder replaces the target in one step.
    if (! temporary->renameOver (target))
    {
        renameError = errno;
        return Outcome::notMoved;
    }
    return Outcome::written;
}
} // namespace larchmere
