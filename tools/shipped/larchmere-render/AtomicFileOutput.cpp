#include "AtomicFileOutput.h"

#include <cerrno>
#include <cstring>

AtomicFileOutput::AtomicFileOutput (const juce::File& targetFile) : target (targetFile) {}

// The stream goes first: it writes to the temporary file's descriptor.
AtomicFileOutput::~AtomicFileOutput()
{
    stream.reset();
    temporary.reset();
}

juce::String AtomicFileOutput::open()
{
    // Hidden, next to the target (so the final rename stays within one file system).
    temporary = std::make_unique<larchmere::ExclusiveTemporaryFile> (target.getParentDirectory(),
                                                                     "." + target.getFileName() + ".partial-");
    if (! temporary->isOpen())
    {
        temporary.reset();
        return "Couldn't write in the folder " + target.getParentDirectory().getFullPathName() +
               ". The folder may be read-only.";
    }
    stream = std::make_unique<DescriptorOutputStream> (temporary->getDescriptor());
    return {};
}

juce::String AtomicFileOutput::commit (bool replaceExisting)
{
    if (temporary == nullptr)
        return "Couldn't write " + target.getFullPathName() + ".";

    const auto streamFailed = stream != nullptr && stream->hasFailed();
    stream.reset();
    if (! temporary->close() || streamFailed)
        return "Couldn't write " + target.getFullPathName() + ". The disk may be full.";

    if (! replaceExisting && target.exists())
        return "Output file already exists: " + target.getFullPathName() + " (use --force to replace it).";

    // A rename within one folder replaces the target in one step.
    if (! temporary->renameOver (target))
        return "Couldn't move the finished file to " + target.getFullPathName() + ": " +
               juce::String (std::strerror (errno));
    return {};
}
